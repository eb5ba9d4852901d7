#include "app/dialogs/template_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QValidator>
#include <algorithm>
#include <vector>

namespace {

// MulDiv: a * b / c rounded to the nearest, for the non-negative values of
// a template.
int MulDiv(int a, int b, int c) {
    return (2 * a * b + c) / (2 * c);
}

qsizetype CountChars(const QString& text) {
    qsizetype chars = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++chars;
    }
    return chars;
}

// Start of the character that ends just before `end`.
qsizetype PreviousChar(const QString& text, qsizetype end) {
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate())
        return end - 2;
    return end - 1;
}

// An edit's character limit. QLineEdit's maxLength counts UTF-16 units; the
// limit here counts characters, as the member's exchange does. What does
// not fit is dropped from what was just typed or pasted (it ends at the
// cursor), so the text already there stays and the keystroke is refused.
class CharLimitValidator : public QValidator {
public:
    CharLimitValidator(int maxChars, QObject* parent) : QValidator(parent), m_max(maxChars) {}

    State validate(QString& input, int& pos) const override {
        qsizetype excess = CountChars(input) - m_max;
        if (excess <= 0)
            return Acceptable;
        qsizetype start = pos;
        while (excess > 0 && start > 0) {
            start = PreviousChar(input, start);
            --excess;
        }
        input.remove(start, pos - start);
        pos = static_cast<int>(start);
        while (excess > 0) {  // more than the cursor can account for: cut the end
            input.truncate(PreviousChar(input, input.size()));
            --excess;
        }
        pos = std::min(pos, static_cast<int>(input.size()));
        return Acceptable;
    }

private:
    int m_max;
};

// The settings header: a multi-line edit that leaves Enter to the dialog
// (its default button) and starts a new line on Ctrl+Enter; Tab moves on.
class HeaderEdit : public QPlainTextEdit {
public:
    explicit HeaderEdit(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (e->modifiers() & Qt::ControlModifier) {
                textCursor().insertText(QStringLiteral("\n"));
                ensureCursorVisible();
                e->accept();
            } else {
                e->ignore();
            }
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

// Check boxes and radio buttons take a click anywhere in their rectangle,
// not only on the box and its label.
class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class RadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Members into the widgets.
class ControlsFromMembers : public DataExchange {
public:
    explicit ControlsFromMembers(const TemplateWindow& w) : m_window(w) {}

    void Text(const std::string& name, std::string& value, int maxChars) override {
        const QString text = ToQt(maxChars > 0 ? LimitChars(value, maxChars) : value);
        QWidget* w = m_window.BoundWidget(name);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(text);
            edit->setCursorPosition(0);
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
            multi->setPlainText(text);
        }
    }
    void Check(const std::string& name, int& value) override {
        if (auto* box = qobject_cast<QCheckBox*>(m_window.BoundWidget(name)))
            box->setChecked(value != 0);
    }
    void Radio(const std::string& name, int& value, int) override {
        QButtonGroup* group = m_window.BoundGroup(name);
        if (!group)
            return;
        if (QAbstractButton* button = group->button(value)) {
            button->setChecked(true);
            return;
        }
        // No button for the value: none is checked, which an exclusive
        // group allows only while it is not exclusive.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(false);
        group->setExclusive(true);
    }

private:
    const TemplateWindow& m_window;
};

// The widgets into the members.
class MembersFromControls : public DataExchange {
public:
    explicit MembersFromControls(const TemplateWindow& w) : m_window(w) {}

    void Text(const std::string& name, std::string& value, int maxChars) override {
        QWidget* w = m_window.BoundWidget(name);
        std::string text;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            text = edit->text().toStdString();
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(w))
            text = multi->toPlainText().toStdString();
        else
            return;
        value = maxChars > 0 ? LimitChars(text, maxChars) : text;
    }
    void Check(const std::string& name, int& value) override {
        if (auto* box = qobject_cast<QCheckBox*>(m_window.BoundWidget(name)))
            value = box->isChecked() ? 1 : 0;
    }
    void Radio(const std::string& name, int& value, int) override {
        if (QButtonGroup* group = m_window.BoundGroup(name))
            value = group->checkedId();
    }

private:
    const TemplateWindow& m_window;
};

// The limit each text member's edit takes, from the data class.
class TextLimits : public DataExchange {
public:
    std::map<std::string, int> limits;
    void Text(const std::string& name, std::string&, int maxChars) override {
        limits[name] = maxChars;
    }
    void Check(const std::string&, int&) override {}
    void Radio(const std::string&, int&, int) override {}
};

}  // namespace

namespace {

// The room a push button's style leaves for its caption.
int CaptionRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

// The template's button sizes were made for a narrower font than most
// systems give: a caption wider than its button ("Cancelar" in 26 units) is
// drawn condensed, then smaller, rather than cut at both ends.
void FitCaption(QPushButton& button) {
    const int room = CaptionRoom(button);
    QFont font = button.font();
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(button.text()) <= room; };
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed}) {
        if (fits())
            break;
        font.setStretch(stretch);
    }
    while (!fits() && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != button.font())
        button.setFont(font);
}

}  // namespace

DialogUnits DialogUnits::Of(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.baseX = (alphabet / 26 + 1) / 2;
    units.baseY = metrics.height();
    return units;
}

int DialogUnits::X(int du) const {
    return MulDiv(du, baseX, 4);
}
int DialogUnits::Y(int du) const {
    return MulDiv(du, baseY, 8);
}
QRect DialogUnits::Rect(int x, int y, int w, int h) const {
    return QRect(X(x), Y(y), X(w), Y(h));
}

QFont DialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPalette DialogPalette(const QPalette& base) {
    QPalette p = base;
    const QColor grey(192, 192, 192);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, grey);
        p.setColor(g, QPalette::Button, grey);
    }
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, Qt::black);
        p.setColor(g, QPalette::ButtonText, Qt::black);
        p.setColor(g, QPalette::Text, Qt::black);
    }
    return p;
}

TemplateWindow::TemplateWindow(const DialogTemplate& t, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_template(t) {
    setFont(DialogFont());
    setPalette(DialogPalette(palette()));
    m_units = DialogUnits::Of(font());
    setWindowTitle(ToQt(t.caption));
    setFixedSize(m_units.X(t.w), m_units.Y(t.h));

    std::vector<QWidget*> background;
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        QWidget* w = MakeControl(t.controls[i], static_cast<int>(i));
        const ControlKind kind = t.controls[i].kind;
        if (kind == ControlKind::Static || kind == ControlKind::GroupBox ||
            kind == ControlKind::Icon)
            background.push_back(w);
    }
    // Frames and labels lie under the controls they surround, whatever their
    // place in the template, and never take a click meant for those.
    for (QWidget* w : background) {
        w->lower();
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QWidget* TemplateWindow::MakeControl(const ControlTemplate& c, int index) {
    const QString text = ToQt(c.text);
    QWidget* w = nullptr;
    QRect rect = m_units.Rect(c.x, c.y, c.w, c.h);
    switch (c.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment((c.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            if (c.border)
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
            w = label;
            break;
        }
        case ControlKind::GroupBox:
            w = new QGroupBox(text, this);
            break;
        case ControlKind::Icon: {
            auto* label = new QLabel(this);
            label->setPixmap(DialogIcon(c.icon));
            int frame = 0;
            if (c.sunken) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                frame = 2 * label->frameWidth();
            }
            rect.setSize(QSize(32 + frame, 32 + frame));
            w = label;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(text, this);
            if (c.id == kIdOk) {
                button->setObjectName(QStringLiteral("IDOK"));
                button->setDefault(true);
                connect(button, &QPushButton::clicked, this, &QDialog::accept);
            } else if (c.id == kIdCancel) {
                button->setObjectName(QStringLiteral("IDCANCEL"));
                connect(button, &QPushButton::clicked, this, &QDialog::reject);
            }
            button->setGeometry(rect);
            FitCaption(*button);
            w = button;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly(c.readOnly);
            w = edit;
            break;
        }
        case ControlKind::MultiLineEdit: {
            auto* edit = new HeaderEdit(this);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            w = edit;
            break;
        }
        case ControlKind::CheckBox:
            w = new CheckBox(text, this);
            break;
        case ControlKind::RadioButton: {
            auto* radio = new RadioButton(text, this);
            QButtonGroup*& group = m_groups[c.member];
            if (!group) {
                group = new QButtonGroup(this);
                group->setExclusive(true);
            }
            group->addButton(radio, c.button);
            radio->setObjectName(ToQt(c.member + ":" + std::to_string(c.button)));
            w = radio;
            break;
        }
    }
    if (!c.member.empty() && c.kind != ControlKind::RadioButton) {
        m_bound[c.member] = w;
        w->setObjectName(ToQt(c.member));
    }
    if (c.kind == ControlKind::Static || c.kind == ControlKind::GroupBox ||
        c.kind == ControlKind::Icon)
        w->setFocusPolicy(Qt::NoFocus);
    w->setProperty(kControlIdProperty, c.id);
    w->setProperty(kControlIndexProperty, index);
    w->setGeometry(rect);
    return w;
}

void TemplateWindow::ToControls(DialogData& data) {
    // Edits take what their member's exchange takes.
    TextLimits limits;
    data.Exchange(limits);
    for (const auto& [name, maxChars] : limits.limits) {
        auto* edit = qobject_cast<QLineEdit*>(BoundWidget(name));
        if (edit && maxChars > 0 && !edit->validator())
            edit->setValidator(new CharLimitValidator(maxChars, edit));
    }
    ControlsFromMembers dx(*this);
    data.Exchange(dx);
}

void TemplateWindow::FromControls(DialogData& data) {
    MembersFromControls dx(*this);
    data.Exchange(dx);
}

void TemplateWindow::FocusFirstTabStop() {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->parentWidget() == this && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TemplateWindow::PlaceOver(QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // A main window's client area starts below its menu bar: a dialog at
    // (0, 0) must not cover the menus (a modeless panel would keep them
    // hidden for as long as it is shown).
    QPoint clientTop(0, 0);
    if (auto* main = qobject_cast<QMainWindow*>(owner)) {
        if (QWidget* menu = main->menuWidget(); menu != nullptr && menu->isVisible())
            clientTop.setY(menu->geometry().bottom() + 1);
    }
    const QPoint origin = owner    ? owner->mapToGlobal(clientTop)
                          : screen ? screen->availableGeometry().topLeft()
                                   : QPoint();
    move(origin + QPoint(m_units.X(m_template.x), m_units.Y(m_template.y)));
    m_keepOnScreen = true;
    KeepOnScreen();
}

// The frame may be known only once the window is shown: then the window is
// moved again if its frame would leave the screen.
void TemplateWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_keepOnScreen)
        KeepOnScreen();
}

void TemplateWindow::KeepOnScreen() {
    QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint pos = frame.topLeft();
    pos.setX(std::clamp(pos.x(), available.left(),
                        std::max(available.left(), available.right() + 1 - frame.width())));
    pos.setY(std::clamp(pos.y(), available.top(),
                        std::max(available.top(), available.bottom() + 1 - frame.height())));
    if (pos != frame.topLeft())
        move(pos);
}

QWidget* TemplateWindow::BoundWidget(const std::string& member) const {
    const auto it = m_bound.find(member);
    return it == m_bound.end() ? nullptr : it->second;
}

QButtonGroup* TemplateWindow::BoundGroup(const std::string& member) const {
    const auto it = m_groups.find(member);
    return it == m_groups.end() ? nullptr : it->second;
}
