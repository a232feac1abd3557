// SPDX-License-Identifier: MIT
#include "shrtcuts.h"

#include "calcfont.h"
#include "calculatorcodes.h"
#include "editortexts.h"
#include "formbutton.h"
#include "shortcutkeyevent.h"
#include "uifont.h"
#include "userdialogs.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>

namespace {

constexpr int ClientWidth = 376;
constexpr int ClientHeight = 250;
constexpr int ListItemHeightPx = 14;
constexpr int LabelFontPx = 12;
constexpr int KeyNameColumnChars = 10;

// The widest key name and the gap after it: the list's column of names.
QString keyColumnSample()
{
    return EditorTexts::ctrlShiftPrefix() + QStringLiteral("W  ");
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(arialFont(LabelFontPx));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->move(left, top);
    // Qt fits a label that was never resized to its text as it is first
    // shown; measuring it here, while the program starts, would lay out
    // text in a new font before the frame is first painted.
    return label;
}

// The text box holds calculator characters only: whatever is typed or
// pasted that the calculator has no code for becomes '?'.
class CalculatorTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        input = toCalculatorText(input);
        pos = qMin(pos, int(input.size()));
        return Acceptable;
    }
};

} // namespace

// Draws the list's lines through the dialog's ShortCutsListBoxDrawItem, each
// line at least ListItemHeightPx high.
class ShortCutItemDelegate : public QStyledItemDelegate
{
public:
    explicit ShortCutItemDelegate(const TShortCuts &form, QObject *parent)
        : QStyledItemDelegate(parent), m_form(form)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_form.ShortCutsListBoxDrawItem(painter, option, index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_form.listLineSize();
    }

private:
    const TShortCuts &m_form;
};

TShortCuts::TShortCuts(const QString &programDir, UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint),
      m_programDir(programDir),
      m_dialogs(dialogs)
{
    createControls();
    FormCreate();
}

void TShortCuts::createControls()
{
    setObjectName(QStringLiteral("ShortCuts"));
    setWindowTitle(EditorTexts::shortCutsTitle());
    setFixedSize(ClientWidth, ClientHeight);
    setStatusTip(EditorTexts::shortCutsHint());

    Label1 = makeLabel(this, "Label1", EditorTexts::currentKey(), 16, 24);
    KeyNameLabel = makeLabel(this, "KeyNameLabel", EditorTexts::noKey(), 88, 24);
    Label2 = makeLabel(this, "Label2", EditorTexts::shortCutText(), 16, 48);
    Label3 = makeLabel(this, "Label3", EditorTexts::availableShortCuts(), 160, 3);

    ShortCutsListBox = new QListWidget(this);
    ShortCutsListBox->setObjectName(QStringLiteral("ShortCutsListBox"));
    ShortCutsListBox->setGeometry(160, 24, 201, 217);
    ShortCutsListBox->setFont(arialFont(LabelFontPx));
    ShortCutsListBox->setFocusPolicy(Qt::ClickFocus);
    ShortCutsListBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ShortCutsListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ShortCutsListBox->setUniformItemSizes(true);
    // A text of 20 characters is wider than the list: it scrolls sideways.
    ShortCutsListBox->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ShortCutsListBox->setItemDelegate(new ShortCutItemDelegate(*this, ShortCutsListBox));
    connect(ShortCutsListBox, &QListWidget::clicked, this, &TShortCuts::ShortCutsListBoxClick);

    ShortCutText = new QLineEdit(this);
    ShortCutText->setObjectName(QStringLiteral("ShortCutText"));
    ShortCutText->setGeometry(16, 72, 121, 22);
    ShortCutText->setMaxLength(ShortCutTable::MaxTextLength);
    ShortCutText->setFont(arialFont(LabelFontPx));
    ShortCutText->setValidator(new CalculatorTextValidator(ShortCutText));
    connect(ShortCutText, &QLineEdit::textChanged, this, &TShortCuts::ShortCutTextChange);

    AddButton = makeButton(this, "AddButton", EditorTexts::add(), QRect(16, 104, 89, 33), false);
    AddButton->setEnabled(false);
    connect(AddButton, &QPushButton::clicked, this, &TShortCuts::AddButtonClick);
    RemoveButton = makeButton(this, "RemoveButton", EditorTexts::remove(), QRect(16, 152, 89, 33), false);
    RemoveButton->setEnabled(false);
    connect(RemoveButton, &QPushButton::clicked, this, &TShortCuts::RemoveButtonClick);
    DoneButton = makeButton(this, "DoneButton", EditorTexts::done(), QRect(16, 200, 89, 33), false);
    connect(DoneButton, &QPushButton::clicked, this, &TShortCuts::DoneButtonClick);

    // Key preview: the dialog sees every key before the control with the
    // focus does.
    for (QWidget *control : {static_cast<QWidget *>(ShortCutsListBox),
                             static_cast<QWidget *>(ShortCutText), static_cast<QWidget *>(AddButton),
                             static_cast<QWidget *>(RemoveButton), static_cast<QWidget *>(DoneButton)})
        control->installEventFilter(this);

    setTabOrder(ShortCutText, AddButton);
    setTabOrder(AddButton, RemoveButton);
    setTabOrder(RemoveButton, DoneButton);
    ShortCutText->setFocus();

    // The dialog's font comes once the text box has a font of its own: a
    // text box lays out its text in each font it gets, and this face would
    // be looked up and loaded for that alone while the program starts.
    setFont(QFont(QStringLiteral("System")));
}

void TShortCuts::showModeless()
{
    if (isVisible())
        raise();
    else
        show();
    activateWindow();
}

const ShortCutTable &TShortCuts::table() const
{
    return m_table;
}

ShortCutExpansion &TShortCuts::expansion()
{
    return m_expansion;
}

QLineEdit *TShortCuts::shortCutText() const
{
    return ShortCutText;
}

void TShortCuts::done(int result)
{
    QDialog::done(result);
    FormClose();
}

bool TShortCuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return FormKeyDown(*static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::KeyRelease)
        FormKeyUp(*static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

void TShortCuts::showEvent(QShowEvent *event)
{
    // The text box takes the calculator face as the dialog is first shown:
    // a text box lays out its text in each font it gets, and looking up the
    // face while the program starts would hold up the frame's first paint.
    if (ShortCutText->font().family() != calculatorFontFamily()) {
        QFont calculatorFont = ShortCutText->font();
        calculatorFont.setFamily(calculatorFontFamily());
        ShortCutText->setFont(calculatorFont);
    }
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TShortCuts::FormCreate()
{
    KeyNameLabel->setText(EditorTexts::noKey());
    m_table.LoadShortCuts(m_programDir);
    RefreshShortCutList();
}

void TShortCuts::FormShow()
{
    emit shown();
}

void TShortCuts::FormClose()
{
    const Status saved = m_table.SaveShortCuts(m_programDir);
    // Said once: the dialog closes often, the file stays where it is.
    if (!saved.isOk() && !m_refusalShown) {
        m_refusalShown = true;
        showErrorBox(m_dialogs, saved.errorText(), this);
    }
    emit closed();
}

// Chooses the combination the user presses. A chosen combination does not
// reach the text box: a read-only QLineEdit would still act on some of them
// (Ctrl+A selects all).
bool TShortCuts::FormKeyDown(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers state = keyDownShiftState(event);
    if (!isShortCutShiftState(state)) {
        ShortCutText->setReadOnly(false);
        PlainKeyDown = true;
        return false;
    }
    ShortCutText->setReadOnly(true);
    const int key = shortCutKey(event);
    if (key != 0) {
        PlainKeyDown = false;
        CurrentKey = quint8(key);
        CurrentIndex = quint8(ShortCutIndex(key, state));
        RemoveButton->setEnabled(!m_table.entry(CurrentIndex).isEmpty());
        KeyNameLabel->setText(shortCutKeyName(CurrentIndex));
    } else {
        KeyNameLabel->setText(EditorTexts::noKey());
        CurrentKey = 0;
    }
    KeyNameLabel->adjustSize();
    ShortCutTextChange();
    return key != 0;
}

void TShortCuts::FormKeyUp(const QKeyEvent &event)
{
    // X11 reports a held key as auto-repeated key-up and key-down pairs.
    if (!event.isAutoRepeat() && !PlainKeyDown)
        ShortCutText->setReadOnly(false);
}

void TShortCuts::ShortCutTextChange()
{
    AddButton->setEnabled(!ShortCutText->text().isEmpty() && CurrentKey != 0);
}

void TShortCuts::AddButtonClick()
{
    if (!m_table.entry(CurrentIndex).isEmpty()
        && !askYesNo(m_dialogs, EditorTexts::replaceShortCut(), this))
        return;
    m_table.setEntry(CurrentIndex, textToCalculatorBytes(ShortCutText->text()));
    RefreshShortCutList();
}

void TShortCuts::RemoveButtonClick()
{
    m_table.clearEntry(CurrentIndex);
    KeyNameLabel->setText(EditorTexts::noKey());
    KeyNameLabel->adjustSize();
    CurrentKey = 0;
    CurrentIndex = 0;
    RefreshShortCutList();
    RemoveButton->setEnabled(false);
    ShortCutText->setFocus();
    ShortCutTextChange();
}

void TShortCuts::DoneButtonClick()
{
    close();
}

void TShortCuts::ShortCutsListBoxClick()
{
    ShortCutsListBox->clearSelection();
    ShortCutsListBox->setCurrentIndex({});
    ShortCutText->setFocus();
}

// The key name in Arial, the text in the calculator font, both texts of all
// lines starting at the same x.
void TShortCuts::ShortCutsListBoxDrawItem(QPainter *painter, const QStyleOptionViewItem &option,
                                          int line) const
{
    const QRect &rect = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QString text = ShortCutsListBox->item(line)->text();

    painter->save();
    painter->setClipRect(rect);
    QFont font = ShortCutsListBox->font();
    font.setFamily(arialFamily());
    painter->setFont(font);
    const int textLeft = QFontMetrics(font).horizontalAdvance(keyColumnSample());
    painter->fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
    painter->drawText(QPoint(rect.left() + 2, rect.top() + QFontMetrics(font).ascent()),
                      text.left(KeyNameColumnChars));
    font.setFamily(calculatorFontFamily());
    painter->setFont(font);
    painter->drawText(QPoint(rect.left() + textLeft, rect.top() + 2 + QFontMetrics(font).ascent()),
                      text.mid(KeyNameColumnChars));
    painter->restore();
}

QSize TShortCuts::listLineSize() const
{
    QFont font = ShortCutsListBox->font();
    font.setFamily(arialFamily());
    const QFontMetrics names(font);
    font.setFamily(calculatorFontFamily());
    const QFontMetrics texts(font);
    // The text is drawn 2 pixels below the top of its line, and its
    // descenders (g, j, p, q, y) need the font's whole height below that.
    const int height = std::max({ListItemHeightPx, names.height(), 2 + texts.height()});
    const int width = names.horizontalAdvance(keyColumnSample())
        + texts.horizontalAdvance(QString(ShortCutTable::MaxTextLength, QLatin1Char('W'))) + 2;
    return {width, height};
}

void TShortCuts::RefreshShortCutList()
{
    ShortCutsListBox->setUpdatesEnabled(false);
    ShortCutsListBox->clear();
    for (int n = 1; n <= ShortCutCount; ++n) {
        const QByteArray text = m_table.entry(n);
        if (!text.isEmpty())
            ShortCutsListBox->addItem(shortCutKeyName(n).leftJustified(KeyNameColumnChars)
                                      + calculatorBytesToText(text));
    }
    ShortCutsListBox->setUpdatesEnabled(true);
}
