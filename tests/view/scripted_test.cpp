// The scripted platform and the replay line reader.
#include "view_fixture.h"

#ifdef KVX_HAVE_REPLAY
#include <sstream>

#include "replay/replay_runner.h"
#include "replay/script_tokens.h"
#include "replay/state_dump.h"
#endif
#include "headless/text_quote.h"
#include "replay/answer_parser.h"

namespace {

TEST(QuoteText, EscapesControlsAndKeepsUtf8) {
    EXPECT_EQ(QuoteText("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(QuoteText("Vertex\t\t "), "\"Vertex\\t\\t \"");
    EXPECT_EQ(QuoteText("x\ny\r\x01\x7f"), "\"x\\ny\\x0D\\x01\\x7F\"");
    EXPECT_EQ(QuoteText("Mu\xC3\xB1"
                        "eca"),
              "\"Mu\xC3\xB1"
              "eca\"");
    EXPECT_EQ(QuoteText("Mu\xA4"
                        "eca"),
              "\"Mu\\xA4eca\"");  // not UTF-8: escaped
}

TEST(ScaleDialog, EditTakesAtMost50Characters) {
    EXPECT_EQ(CScaleDlg::LimitValueText(std::string(60, '7')), std::string(50, '7'));
    const std::string enye = "\xC3\xB1";
    std::string text;
    for (int i = 0; i < 51; ++i)
        text += enye;
    EXPECT_EQ(CScaleDlg::LimitValueText(text).size(), 100u);
}

TEST(ScriptedPlatform, DialogsWithoutAnswerEndWithCancel) {
    ScriptedPlatform p;
    CFrameRateDlg f;
    EXPECT_EQ(p.DoModal(f), DialogResult::Cancel);
    std::string path = "keep";
    EXPECT_FALSE(p.OpenGraphicDialog(path));
    EXPECT_EQ(path, "keep");
    EXPECT_EQ(p.FileDialog(FileDialogOptions{}), "");
    EXPECT_EQ(p.lines,
              (std::vector<std::string>{"dialog CFrameRateDlg cancel", "dialog OpenGraphic cancel",
                                        "dialog OpenFile cancel"}));
}

TEST(ScriptedPlatform, AnswersAreCheckedWhenQueued) {
    ScriptedPlatform p;
    std::string error;
    DialogAnswer a;
    auto parse = [&](const char* dialog, std::vector<std::pair<std::string, std::string>> v) {
        return ParseDialogAnswer(dialog, DialogAnswer::Ok, v, a, &error);
    };
    EXPECT_FALSE(parse("CFigureVisibilityDlg", {{"m_showFigure[25]", "1"}}));
    EXPECT_FALSE(parse("CFigureVisibilityDlg", {{"m_showFigure[24]", "2"}}));
    EXPECT_FALSE(parse("CSettingsDlg", {{"m_nothing", "1"}}));
    EXPECT_FALSE(parse("CSettingsDlg", {{"m_sexChoice", "2"}}));
    EXPECT_FALSE(parse("CNoSuchDlg", {}));
    EXPECT_FALSE(parse("Color", {{"rgb", "0x12345"}}));
    ASSERT_TRUE(parse("OpenGraphic", {{"path", "data/a.bmp"}})) << error;
    p.QueueAnswer("OpenGraphic", a);
    std::string path;
    EXPECT_TRUE(p.OpenGraphicDialog(path));
    EXPECT_EQ(path, "data/a.bmp");
}

// A typed answer starts from the controls as the dialog opened them, so what
// it leaves alone keeps the caller's values; the edit's limits still apply.
TEST(ScriptedPlatform, TypedAnswersChangeTheOpeningControls) {
    ScriptedPlatform p;
    p.QueueAnswer<CSettingsDlg>([](CSettingsDlg& d) { d.m_printResults = 1; });
    CSettingsDlg settings;
    settings.m_headerText = "Salto";
    settings.m_activateLog = 1;
    ASSERT_EQ(p.DoModal(settings), DialogResult::Ok);
    EXPECT_EQ(settings.m_printResults, 1);
    EXPECT_EQ(settings.m_headerText, "Salto");
    EXPECT_EQ(settings.m_activateLog, 1);
    // OnInitDialog read 0 from the empty profile into the member, but the
    // controls kept the opening -1, and Ok writes the controls back.
    EXPECT_EQ(settings.m_sexChoice, -1);

    p.QueueAnswer<CScaleDlg>([](CScaleDlg& d) { d.m_valueText = std::string(60, '7'); });
    CScaleDlg scale;
    ASSERT_EQ(p.DoModal(scale), DialogResult::Ok);
    EXPECT_EQ(scale.m_valueText, std::string(50, '7'));

    CFrameRateDlg whole;
    whole.m_fpsText = "30";
    p.QueueAnswer(whole);
    p.QueueAnswer<CFrameRateDlg>([](CFrameRateDlg& d) { d.m_fpsText = "12"; },
                                 DialogAnswer::Cancel);
    CFrameRateDlg first;
    ASSERT_EQ(p.DoModal(first), DialogResult::Ok);
    EXPECT_EQ(first.m_fpsText, "30");
    CFrameRateDlg second;
    EXPECT_EQ(p.DoModal(second), DialogResult::Cancel);
    EXPECT_EQ(second.m_fpsText, "25");
}

TEST(ScriptedPlatform, PaneLinesOnlyOnChange) {
    ScriptedPlatform p;
    p.SetPaneText(2, "");
    p.SetPaneText(2, " A=1.00");
    p.SetPaneText(2, " A=1.00");
    p.SetPaneText(9, "no such pane");
    EXPECT_EQ(p.lines, (std::vector<std::string>{"pane 2 \" A=1.00\""}));
}

#ifdef KVX_HAVE_REPLAY
TEST(ScriptTokens, QuotesEscapesAndComments) {
    std::vector<std::string> t;
    std::string error;
    ASSERT_TRUE(TokenizeScriptLine(
        "answer CSettingsDlg ok m_headerText=\"a b\\n\\x41\\\"\" # comment \"x", t, error));
    EXPECT_EQ(t,
              (std::vector<std::string>{"answer", "CSettingsDlg", "ok", "m_headerText=a b\nA\""}));
    ASSERT_TRUE(TokenizeScriptLine("  \t# only a comment", t, error));
    EXPECT_TRUE(t.empty());
    ASSERT_TRUE(TokenizeScriptLine("x \"\"", t, error));
    EXPECT_EQ(t, (std::vector<std::string>{"x", ""}));
    EXPECT_FALSE(TokenizeScriptLine("x \"open", t, error));
    EXPECT_FALSE(TokenizeScriptLine("x \"\\q\"", t, error));
    EXPECT_FALSE(TokenizeScriptLine("x \"\\x4\"", t, error));
}

TEST(ReplayRunner, BadLinesExitWith2NamingTheLine) {
    const char* scripts[] = {
        "cmd 32771\nclick 1\n",
        "dump m_noSuchField\n",
        "cmd 32771\nscreen 800 600\n",
        "answer CScaleDlg maybe\n",
        "today 2001-02-30\n",
        "frobnicate\n",
        "print 0\n",
        "cmd 3x\n",
    };
    const int lines[] = {2, 1, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        std::istringstream in(scripts[i]);
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        EXPECT_EQ(runner.Run(in, error), 2) << scripts[i];
        EXPECT_EQ(error.rfind("line " + std::to_string(lines[i]) + ":", 0), 0u) << error;
    }
}

TEST(ReplayRunner, PrintShowsThePictureScale) {
    for (auto [mm, w] : {std::pair{203, 14}, std::pair{190, 13}}) {
        std::istringstream in("print " + std::to_string(mm) + "\n");
        std::ostringstream out;
        ReplayRunner runner(out);
        std::string error;
        ASSERT_EQ(runner.Run(in, error), 0) << error;
        EXPECT_NE(out.str().find("page W " + std::to_string(w) + "\n"), std::string::npos);
    }
}

TEST(StateDump, Fnv1a64KnownValues) {
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xcbf29ce484222325ULL);
    const unsigned char a[] = {'a'};
    EXPECT_EQ(Fnv1a64(a, 1), 0xaf63dc4c8601ec8cULL);
    const unsigned char foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(Fnv1a64(foobar, 6), 0x85944171f73967e8ULL);
}

TEST(StateDump, PixelsAndColours) {
    ScriptedPlatform p;
    CVorView view(p);
    view.m_imageWidth = 1;
    view.m_imageHeight = 2;
    view.m_pixels = PixelBlock(new std::uint8_t[6]{'f', 'o', 'o', 'b', 'a', 'r'});
    std::vector<std::string> lines;
    ASSERT_TRUE(DumpField(view, "m_pixels", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"m_pixels = 6 bytes fnv1a64 85944171f73967e8"}));
    lines.clear();
    view.m_backgroundColor = MakeRgb(0xAB, 0x01, 0xEF);
    ASSERT_TRUE(DumpField(view, "m_backgroundColor", lines));
    EXPECT_EQ(lines[0], "m_backgroundColor = 0xAB01EF");
    EXPECT_FALSE(DumpField(view, "m_figures[30]", lines));
}
#endif

}  // namespace
