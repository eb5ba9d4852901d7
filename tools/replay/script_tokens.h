// Tokens of one replay script line: blanks separate tokens, `#` starts a
// comment outside quotes, and a double-quoted part (which may stand inside a
// token, as in m_valueText="2.5") takes the escapes \n \t \\ \" \xHH.
#pragma once

#include <string>
#include <vector>

// False with `error` set when a quote is not closed or an escape is unknown.
bool TokenizeScriptLine(const std::string& line, std::vector<std::string>& tokens,
                        std::string& error);
