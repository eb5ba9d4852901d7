// The replay text format: quoting, script tokens, answer lines and the
// output lines of what the user saw.
#include <gtest/gtest.h>

#include "replay/answer_parser.h"
#include "replay/script_tokens.h"
#include "replay/shown_lines.h"
#include "replay/text_quote.h"
#include "support/test_platform.h"

namespace {

// Tab and newline have short escapes; the other control bytes become \x and two upper-case hex
// digits, so a carriage return turns into \x0D.
TEST(QuoteText, EscapesControlsAndKeepsUtf8) {
    EXPECT_EQ(QuoteText("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(QuoteText("Vertex\t\t "), "\"Vertex\\t\\t \"");
    EXPECT_EQ(QuoteText("x\ny\r\x01\x7f"), "\"x\\ny\\x0D\\x01\\x7F\"");
    // The literal is split because a \x escape takes every hex digit that follows: in one piece,
    // the e, c and a would become part of the number.
    EXPECT_EQ(QuoteText("Mu\xC3\xB1"
                        "eca"),
              "\"Mu\xC3\xB1"
              "eca\"");
    EXPECT_EQ(QuoteText("Mu\xA4"
                        "eca"),
              "\"Mu\\xA4eca\"");  // not UTF-8: escaped
}

TEST(ScriptTokens, QuotesEscapesAndComments) {
    std::vector<std::string> t;
    std::string error;
    // A quoted part may start inside a token: the quotes go, the space stays, \x41 becomes A and
    // \" a plain quote. After the # even an unclosed quote is no error.
    ASSERT_TRUE(TokenizeScriptLine(
        "answer CSettingsDlg ok m_headerText=\"a b\\n\\x41\\\"\" # comment \"x", t, error));
    EXPECT_EQ(t,
              (std::vector<std::string>{"answer", "CSettingsDlg", "ok", "m_headerText=a b\nA\""}));
    // The vector still holds the tokens of the line before, so the tokenizer must empty it.
    ASSERT_TRUE(TokenizeScriptLine("  \t# only a comment", t, error));
    EXPECT_TRUE(t.empty());
    ASSERT_TRUE(TokenizeScriptLine("x \"\"", t, error));
    EXPECT_EQ(t, (std::vector<std::string>{"x", ""}));
    // Refused in turn: a quote left open, an unknown escape, and \x with one hex digit instead of
    // two.
    EXPECT_FALSE(TokenizeScriptLine("x \"open", t, error));
    EXPECT_FALSE(TokenizeScriptLine("x \"\\q\"", t, error));
    EXPECT_FALSE(TokenizeScriptLine("x \"\\x4\"", t, error));
}

TEST(AnswerParser, AnswersAreCheckedWhenQueued) {
    TestPlatform p;
    std::string error;
    DialogAnswer a;
    auto parse = [&](const char* dialog, std::vector<std::pair<std::string, std::string>> v) {
        return ParseDialogAnswer(dialog, DialogAnswer::Ok, v, a, &error);
    };
    // Index 25 is refused although its value is 1, and index 24 because of its value 2.
    EXPECT_FALSE(parse("CFigureVisibilityDlg", {{"m_showFigure[25]", "1"}}));
    EXPECT_FALSE(parse("CFigureVisibilityDlg", {{"m_showFigure[24]", "2"}}));
    EXPECT_FALSE(parse("CSettingsDlg", {{"m_nothing", "1"}}));
    EXPECT_FALSE(parse("CSettingsDlg", {{"m_sexChoice", "2"}}));
    EXPECT_FALSE(parse("CNoSuchDlg", {}));
    // Five hex digits are refused, so a colour cannot be read with a digit missing.
    EXPECT_FALSE(parse("Color", {{"rgb", "0x12345"}}));
    ASSERT_TRUE(parse("OpenGraphic", {{"path", "data/a.bmp"}})) << error;
    // Queuing the parsed answer and opening the dialog shows that the path reaches the caller
    // unchanged.
    p.QueueAnswer("OpenGraphic", a);
    std::string path;
    EXPECT_TRUE(p.OpenGraphicDialog(path, ""));
    EXPECT_EQ(path, "data/a.bmp");
}

TEST(ShownLine, EachEventAsItsLine) {
    ShownEvent message;
    message.kind = ShownEvent::Message;
    message.text = "Escala 1:1\n\"x\"";
    EXPECT_EQ(ShownLine(message), "message \"Escala 1:1\\n\\\"x\\\"\"");

    ShownEvent dialog;
    dialog.kind = ShownEvent::Dialog;
    dialog.text = "CScaleDlg";
    // The event's ok flag has not been set yet, so its default must read as cancel.
    EXPECT_EQ(ShownLine(dialog), "dialog CScaleDlg cancel");
    dialog.ok = true;
    EXPECT_EQ(ShownLine(dialog), "dialog CScaleDlg ok");

    ShownEvent pane;
    pane.kind = ShownEvent::Pane;
    pane.pane = 5;
    pane.text =
        "  Mu\xA4"
        "eca der. ";
    EXPECT_EQ(ShownLine(pane), "pane 5 \"  Mu\\xA4eca der. \"");

    ShownEvent panel;
    panel.kind = ShownEvent::TakeoffPanel;
    panel.visible = true;
    // The empty third control must still print as "", which keeps the later positions countable; a
    // hidden panel lists its controls too.
    panel.controls = {"9.810", "19.620", ""};
    EXPECT_EQ(ShownLine(panel), "panel TakeoffData shown \"9.810\" \"19.620\" \"\"");
    panel.visible = false;
    EXPECT_EQ(ShownLine(panel), "panel TakeoffData hidden \"9.810\" \"19.620\" \"\"");
}

}  // namespace
