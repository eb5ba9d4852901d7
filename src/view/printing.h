// Helpers of the results page that the replay runner and the Qt printing
// glue need as well.
#pragma once

#include <ctime>
#include <string>

// Page units (twips) per picture pixel for a printable width in whole
// millimetres: floor(mm * 14.3) div 203.
int PrintPictureScale(int printableWidthMm);

// The page date, "%d, %B  %Y" with the month name in Spanish ("05, marzo  2026").
std::string FormatPrintDate(const std::tm& when);
