// Stick-figure segments, the two-sex segment table and the centre of gravity.
// ComputeFigureCg sums in a fixed order in double and truncates toward zero:
// stored pixels depend on that order where a sum sits on a whole number.
#include "analysis/measurements.h"

#include <cstdint>

const std::array<SegmentPair, 25> kFigureSegments = {{
    {0, 1},  {1, 2},   {0, 2},  {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 8},
    {9, 10}, {10, 11}, {9, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 17},
    {4, 13}, {5, 14},  {5, 18}, {14, 18}, {13, 18}, {4, 18},  {19, 20},
}};

// Columns: foot, shank, thigh, hand, forearm, upper arm, head, trunk.
const double SegmentTable[4][8] = {
    {0.4014, 0.4481, 0.3612, 0.7474, 0.4559, 0.5754, 0.4106, 0.5849},  // ratio, female
    {0.4415, 0.4524, 0.4095, 0.79, 0.4574, 0.5772, 0.4024, 0.5458},    // ratio, male
    {0.0129, 0.0481, 0.1478, 0.0056, 0.0138, 0.0255, 0.0668, 0.4257},  // mass, female
    {0.0137, 0.0433, 0.1416, 0.0061, 0.0162, 0.0271, 0.0694, 0.4346},  // mass, male
};

namespace {

enum Column { kFoot = 0, kShank, kThigh, kHand, kForearm, kUpperArm, kHead, kTrunk };

// One axis of the weighted sum; c holds the 21 landmark coordinates.
double WeightedSum(const double* c, const double* R, const double* M) {
    const double footLeft = c[10] - (c[10] - c[9]) * R[kFoot];
    const double footRight = c[1] - (c[1] - c[0]) * R[kFoot];
    const double shoulders = (c[14] + c[5]) * 0.5;
    const double hips = (c[13] + c[4]) * 0.5;

    double sum = 0.0;
    sum += (footLeft + footRight) * M[kFoot];
    sum += (c[16] - (c[16] - c[17]) * R[kHand] + c[7] - (c[7] - c[8]) * R[kHand]) * M[kHand];
    sum +=
        (c[15] - (c[15] - c[16]) * R[kForearm] + c[6] - (c[6] - c[7]) * R[kForearm]) * M[kForearm];
    sum += (c[14] - (c[14] - c[15]) * R[kUpperArm] + c[5] - (c[5] - c[6]) * R[kUpperArm]) *
           M[kUpperArm];
    sum += (c[13] - (c[13] - c[12]) * R[kThigh] + c[4] - (c[4] - c[3]) * R[kThigh]) * M[kThigh];
    sum += (c[12] - (c[12] - c[11]) * R[kShank] + c[3] - (c[3] - c[2]) * R[kShank]) * M[kShank];
    sum += (c[18] - (shoulders - hips) * R[kTrunk]) * M[kTrunk];
    sum += (c[20] - (c[20] - c[19]) * R[kHead]) * M[kHead];
    return sum;
}

// Truncation toward zero, as the C conversion does; sums outside the int
// range (only from absurd coordinates) are held at its ends.
int TruncateToPixel(double v) {
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return static_cast<int>(v);
}

}  // namespace

void ComputeFigureCg(AnalysisState& state, int number) {
    if (number < 1 || number > kMaxFigures)
        return;
    const int figure = number - 1;
    const int sex = state.m_cgSex == 1 ? 1 : 0;
    const double* ratios = SegmentTable[sex];
    const double* masses = SegmentTable[sex + 2];

    double xs[kLandmarkCount];
    double ys[kLandmarkCount];
    for (int i = 0; i < kLandmarkCount; ++i) {
        xs[i] = static_cast<double>(state.m_figures[figure][i].x);
        ys[i] = static_cast<double>(state.m_figures[figure][i].y);
    }
    state.m_figureCg[figure].x = TruncateToPixel(WeightedSum(xs, ratios, masses));
    state.m_figureCg[figure].y = TruncateToPixel(WeightedSum(ys, ratios, masses));
}
