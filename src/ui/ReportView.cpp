/*
 * Builds the problem-report dialog and keeps it in step with its model. The constructor stacks the
 * sections, then connects the signals, then calls refresh() once for the first state. From then on
 * a user's action changes the model, the model emits changed(), and refresh() copies its state
 * back into the widgets; handlers don't touch the widgets themselves. The details are a document
 * in which each hot key is a single drawn object, turned back into its text whenever the content
 * is read or copied.
 */
#include "ui/ReportView.h"

#include "core/Localized.h"
#include "ui/Brand.h"
#include "ui/Callout.h"
#include "ui/KeyHint.h"
#include "ui/NBButton.h"
#include "ui/PageHeader.h"
#include "ui/ReportModel.h"
#include "ui/SystemColors.h"
#include "ui/Widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextObjectInterface>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int padding = 24;
constexpr int spacing = 12;
constexpr int editorPadding = 6;
// Lines the contact's text up with the note's, whose document has a margin of 5.
constexpr int contactTextMargin = 3;
constexpr int sendWidth = 170;

// The note's editor, whose example is drawn as a label over its empty page: an example that
// names hot keys draws them as every other text does.
class NoteEditor final : public QPlainTextEdit {
public:
    // The label is a child of the viewport, so it lies over the page and goes away with the
    // editor. The base class is built first, so viewport() already exists here.
    explicit NoteEditor(const QString& example)
        : m_example(KeyHint::textLabel(example, Brand::body(), {.secondary = true, .wraps = true}, viewport()))
    {
        m_example->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // A click on the example goes through to the editor and places the cursor there.
        m_example->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The example is a separate label, so assistive tools get it from the editor this way.
        setAccessibleDescription(example);
        // Also fires when the text is set by code, so a note filled in beforehand hides the
        // example. A single space counts as text.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { m_example->setVisible(document()->isEmpty()); });
    }

    QLabel* example() const { return m_example; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // Read at each resize, since the margin is set after construction. With a margin of 5, a
        // viewport of 460 by 90 gives the label 450 by 80, starting where typed text starts.
        const int margin = int(document()->documentMargin());
        m_example->setGeometry(viewport()->rect().adjusted(margin, margin, -margin, -margin));
    }

private:
    QLabel* m_example;
};

// The face of the note editor and of the contact field: the text background in a rounded
// rectangle with the field outline.
class EditorFace final : public QWidget {
public:
    explicit EditorFace(QWidget* editor)
    {
        // Adding the editor to the layout makes it a child of the face, which then owns it. The
        // padding keeps its square corners off the rounded outline.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
        layout->addWidget(editor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face(rect());
        Brand::fillRounded(painter, face, 8, palette().color(QPalette::Base));
        Brand::strokeInside(painter, face, 8, Brand::fieldOutline(palette()), 1);
    }
};

// The hot keys of the details are objects of their document, drawn sign by sign as every
// other text draws hot keys; each keeps its text in a property.
constexpr int keysObject = QTextFormat::UserObject + 1;
// Both numbers start from Qt's ranges for users, clear of its own types and properties.
constexpr int keysProperty = QTextFormat::UserProperty + 1;

// The document layout takes its handler as a QObject and asks it for the text-object interface,
// hence both bases and the moc file included at the end.
class KeysInText final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // An object stands on the baseline with its whole height above it: as high as the text's
    // ascent, its line keeps the height and pitch of the others.
    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        // Measuring and drawing both use the document's default font, not the format's, so the
        // reserved width and the drawn signs agree only while that font is also the text's.
        const QFont font = document->defaultFont();
        return {KeyHint::keysWidth(format.stringProperty(keysProperty), font), QFontMetricsF(font).ascent()};
    }
    void drawObject(QPainter* painter, const QRectF& place, QTextDocument* document, int,
                    const QTextFormat& format) override
    {
        // The place starts at the top of the line; the signs are drawn across its whole height.
        // The pen is the text's colour, the selection's where selected.
        const QFont font = document->defaultFont();
        // The reserved place is only as high as the ascent. With an ascent of 10 and a descent of
        // 3, the signs get a rectangle 13 high, reaching below the baseline as letters do.
        const QRectF line(place.topLeft(), QSizeF(place.width(), QFontMetricsF(font).height()));
        KeyHint::drawKeys(*painter, format.stringProperty(keysProperty), font, line, Qt::AlignLeft);
    }
};

class DetailsText final : public QTextEdit {
public:
    DetailsText()
    {
        // Registered before any text is inserted, so that the layout can measure the first object.
        // The handler belongs to this widget.
        document()->documentLayout()->registerHandler(keysObject, new KeysInText(this));
    }

    // Rebuilds the document piece by piece. A hot key written with three signs becomes one
    // character in the document, with the three signs kept in its format.
    void setDetails(const QString& text)
    {
        document()->clear();
        QTextCursor cursor(document());
        for (const KeyHint::Piece& piece : KeyHint::pieces(text)) {
            if (!piece.keys) {
                // The empty format is given explicitly: without it, text after a hot key would
                // take over the object's format from the cursor.
                cursor.insertText(piece.text, QTextCharFormat());
                continue;
            }
            QTextCharFormat keys;
            keys.setObjectType(keysObject);
            keys.setProperty(keysProperty, piece.text);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), keys);
        }
        moveCursor(QTextCursor::Start); // the details open at their first line
    }

    // The text from `from` to `to` with each hot key's signs in place of its object.
    QString textBetween(int from, int to) const
    {
        // Positions count document characters, so a hot key counts as one however many signs it
        // adds to the result.
        QString text;
        for (int at = from; at < to; ++at) {
            const QChar character = document()->characterAt(at);
            if (character == QChar::ObjectReplacementCharacter) {
                QTextCursor cursor(document());
                // A cursor reports the format of the character before it: for an object at
                // position 7 it must stand at 8.
                cursor.setPosition(at + 1);
                text += cursor.charFormat().stringProperty(keysProperty);
            } else if (character == QChar::ParagraphSeparator) {
                // The document stores line ends as paragraph separators; the copy gets ordinary
                // newlines back.
                text += u'\n';
            } else {
                text += character;
            }
        }
        return text;
    }

    // The count includes the document's closing paragraph separator, which is left out: "ab"
    // counts 3 characters and is read from 0 to 2.
    QString wholeText() const { return textBetween(0, document()->characterCount() - 1); }

protected:
    // Without this override a copy would carry replacement characters where the hot keys are. Only
    // plain text is offered, and the caller takes ownership of the object.
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* copied = new QMimeData;
        copied->setText(textBetween(textCursor().selectionStart(), textCursor().selectionEnd()));
        return copied;
    }
};

} // namespace

ReportView::ReportView(std::shared_ptr<ReportModel> model, std::function<void()> close, QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_closeAction(std::move(close))
{
    setSizeGripEnabled(false);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(localized(QStringLiteral("Report a problem")),
                                     localized(QStringLiteral(
                                         "Something not working? Send it to the maker. One click, no account.")),
                                     QStringLiteral("ladybug.fill"), Brand::pink()));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(padding, padding, padding, padding);
    body->setSpacing(spacing);
    body->addWidget(Widgets::plainLabel(localized(QStringLiteral("What happened?")), Brand::headline()));
    body->addWidget(noteSection());

    body->addWidget(contactSection());

    body->addWidget(detailsSection());
    // Starts empty; refresh() hides it until there is a result and then sets its text, icon and
    // colour.
    m_result = new Callout(QString(), QStringLiteral("exclamationmark.triangle.fill"), SystemColors::orange());
    body->addWidget(m_result);
    body->addWidget(buttonRow());
    column->addLayout(body);

    // Connected after the sections have filled their fields, so building the view writes nothing
    // to the model. This signal also fires when refresh() sets the note, and the model then
    // ignores the equal text; the contact's textEdited fires for the user's edits alone.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_model->setNote(m_note->toPlainText()); });
    connect(m_contact, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setContact(text); });
    connect(m_model.get(), &ReportModel::changed, this, &ReportView::refresh);
    refresh();
}

ReportView::~ReportView() = default;

QWidget* ReportView::noteSection()
{
    // The example names the modifier keys in force.
    auto* note = new NoteEditor(localized(QStringLiteral("For example: ⌃⌥→ does nothing in Chrome")));
    // Fetched while the editor's own type is known, since m_note holds it as a plain
    // QPlainTextEdit.
    m_notePlaceholder = note->example();
    m_note = note;
    m_note->setFont(Brand::body());
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setFixedHeight(noteHeight);
    // Tab moves on to the contact field instead of entering a tab into the note.
    m_note->setTabChangesFocus(true);
    // Neither the editor nor its viewport fills its background, so the rounded face behind shows
    // through.
    m_note->viewport()->setAutoFillBackground(false);
    m_note->setAutoFillBackground(false);
    m_note->document()->setDocumentMargin(5);
    m_note->setPlainText(m_model->note());
    return new EditorFace(m_note);
}

QWidget* ReportView::contactSection()
{
    // In the note's face, so that both fields and their examples look alike.
    m_contact = new QLineEdit;
    m_contact->setFont(Brand::body());
    m_contact->setFrame(false);
    m_contact->setTextMargins(contactTextMargin, 0, contactTextMargin, 0);
    m_contact->setPlaceholderText(localized(QStringLiteral("TikTok or WhatsApp, if you'd like an answer (optional)")));
    m_contact->setText(m_model->contact());
    return new EditorFace(m_contact);
}

QWidget* ReportView::detailsSection()
{
    auto* section = new QWidget;
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_disclosure = new QToolButton;
    m_disclosure->setAutoRaise(true);
    m_disclosure->setCheckable(true);
    m_disclosure->setFixedSize(16, 16);
    m_disclosure->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_disclosure, 0, Qt::AlignTop);
    m_privacy = Widgets::plainLabel(
        localized(QStringLiteral("Also sent: app and system version, your settings and the shortcut log (with your "
                                 "mode names). No files, window titles or other personal data.")),
        Brand::caption(), {.secondary = true, .wraps = true});
    m_privacy->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so its mouse events are watched in eventFilter().
    m_privacy->installEventFilter(this);
    row->addWidget(m_privacy, 1);
    stack->addLayout(row);

    auto* details = new DetailsText;
    details->setReadOnly(true);
    details->setAcceptRichText(false);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QFont font = Brand::font(10, QFont::Normal, Brand::Design::monospaced);
    details->setFont(font);
    // KeysInText measures with the document's font, so it is set to the same one as the widget's.
    details->document()->setDefaultFont(font);
    details->document()->setDocumentMargin(4);
    details->setLineWrapMode(QTextEdit::WidgetWidth);
    details->setFixedHeight(detailsHeight);
    details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar in place from the start, the wrapping width does not depend on how long the
    // text is.
    details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Filled once, after the font is set. refresh() leaves it alone, because the model's
    // attachments are constant.
    details->setDetails(m_model->shownDetails());
    m_details = details;
    stack->addWidget(m_details);

    // The button has already flipped its check mark when clicked arrives; refresh() then sets it
    // from the model. Setting it by code does not emit clicked, so this does not loop.
    connect(m_disclosure, &QToolButton::clicked, this, &ReportView::toggleDetails);
    return section;
}

QWidget* ReportView::buttonRow()
{
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_close = new QPushButton;
    // Push buttons in a dialog are auto-default, and Return could press one. Both buttons turn
    // this off.
    m_close->setAutoDefault(false);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    m_send = new NBButton(QString(), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    m_send->setAutoDefault(false);
    // A fixed width keeps the row still when the label changes to "Sending…".
    m_send->setFixedWidth(sendWidth);
    row->addWidget(m_send, 0, Qt::AlignVCenter);

    // Goes through reject(), so that the button and Escape take the same path.
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_send, &QPushButton::clicked, this, [this] { m_model->send(); });
    return buttons;
}

// Copies the whole state each time, whichever field changed, so it can be called at any moment
// once all sections exist.
void ReportView::refresh()
{
    const ReportModel& model = *m_model;
    // Text the user is typing is set only when the model holds another one, so the cursor stays.
    if (m_note->toPlainText() != model.note())
        m_note->setPlainText(model.note());
    if (m_contact->text() != model.contact())
        m_contact->setText(model.contact());

    m_disclosure->setChecked(model.showDetails());
    m_disclosure->setArrowType(model.showDetails() ? Qt::DownArrow : Qt::RightArrow);
    m_details->setVisible(model.showDetails());

    // A new send clears the last result, so an old failure disappears while the next attempt runs.
    m_result->setVisible(model.result().has_value());
    if (model.result()) {
        if (model.sent())
            m_result->setMessage(*model.result(), QStringLiteral("checkmark.circle.fill"), SystemColors::green());
        else
            m_result->setMessage(*model.result(), QStringLiteral("exclamationmark.triangle.fill"), SystemColors::orange());
    }

    m_close->setText(model.sent() ? localized(QStringLiteral("Close")) : localized(QStringLiteral("Cancel")));
    m_send->setVisible(!model.sent());
    m_send->setText(model.sending() ? localized(QStringLiteral("Sending…")) : localized(QStringLiteral("Send report")));
    m_send->setEnabled(!model.sending());
}

QString ReportView::shownDetails() const
{
    // The cast holds because detailsSection() is where m_details is set, and it makes a
    // DetailsText.
    return static_cast<const DetailsText*>(m_details)->wholeText();
}

void ReportView::toggleDetails()
{
    // Changes the model alone; the arrow and the text follow through changed() and refresh().
    m_model->setShowDetails(!m_model->showDetails());
}

// QDialog's own version would close the dialog, so it is not called.
void ReportView::accept() {}

// The base version is not called, so hiding the window is left to the action. With an empty action
// nothing happens.
void ReportView::reject()
{
    if (m_closeAction)
        m_closeAction();
}

bool ReportView::eventFilter(QObject* watched, QEvent* event)
{
    // The label opens and closes the details as the arrow does.
    if (watched == m_privacy && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Acts on the release of the left button, and returning true keeps that event from the
        // label. Everything else goes on to QDialog.
        toggleDetails();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "ReportView.moc"
