/*
 * Lets the user edit the print configuration on two tabs, one for fonts and page texts and one for
 * margins. Each tab copies a configuration into its fields with Show() and back with Read(), which
 * returns the first field whose number is out of range. The dialog reads both tabs into a copy and
 * takes it over only when both accept; otherwise it brings the faulty field to the front with a
 * message. Depending on how it was opened, it offers printing and preview or saving as default.
 */
#include "pagewright/print_config_dlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "lang/pagewright_texts.h"
#include "pagewright/driver_texts.h"
#include "ui/control_id.h"
#include "ui/modal.h"

namespace vlk {
namespace {

using namespace pagewright_text;

// Sizes offered in the drop-down lists. They are suggestions only: Read() accepts any whole number
// from kFontSizeMin to kFontSizeMax.
constexpr int kFontSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22};
constexpr int kListFontPoints = 9;
// Results passed to done(). Run() takes anything other than kIdOk as closed.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr std::uint32_t kTabControl = 1010;
constexpr std::uint32_t kPreviewButton = 1014;
constexpr std::uint32_t kSaveAsDefaultButton = 1015;
// A margin edit takes three digits, so that a number past the range can be
// typed and then refused.
constexpr int kTypedMarginMax = 999;

// A margin edit with its spin buttons: the buttons stay within the
// margins' range, while a typed number may leave it and is refused when
// the dialog reads it, with the range message.
class MarginSpin : public QSpinBox {
public:
    explicit MarginSpin(QWidget* parent) : QSpinBox(parent)
    {
        setRange(kMarginMin, kTypedMarginMax);
        setSuffix(" mm");  // margins are millimetres in every language
    }

    // A typed number above the range comes back to kMarginMax at the first step, because the clamp
    // applies to the result and not to the step.
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, kMarginMin, kMarginMax)); }

protected:
    // Above kMarginMax only the down button is enabled, which leads a typed number back into the
    // range.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() > kMarginMin)
            enabled |= StepDownEnabled;
        if (value() < kMarginMax)
            enabled |= StepUpEnabled;
        return enabled;
    }
};

// The picture of a page between the margin edits.
class PagePicture : public QWidget {
public:
    explicit PagePicture(QWidget* parent) : QWidget(parent) { setFixedSize(72, 100); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // In the fixed 72 by 100 widget the sheet is 62 by 92, starting at (4, 2). The strip left
        // free at the right and bottom holds the shadow, which is shifted by 3.
        const QRect sheet = rect().adjusted(4, 2, -6, -6);
        painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        // The dotted frame always lies 8 pixels inside the sheet; it does not follow the margins
        // entered.
        painter.drawRect(sheet.adjusted(8, 8, -8, -8));
    }
};

// Accessible names are read aloud, so the mark for the shortcut letter must not be part of them.
QString WithoutMnemonic(QString text)
{
    return text.remove(QRegularExpression("&(?!&)"));
}

// Configuration texts separate lines with "\r\n" while the edits use "\n". This function and
// StoredText() convert in opposite directions, so "A\r\nB" is shown as two lines and stored as
// "A\r\nB" again.
QString Text(const std::string& text)
{
    return QString::fromStdString(text).replace("\r\n", "\n");
}

std::string StoredText(const QPlainTextEdit& edit)
{
    return edit.toPlainText().replace("\n", "\r\n").toStdString();
}

QPushButton* AddButton(QDialogButtonBox* box, std::uint32_t id)
{
    // With ActionRole the button box neither accepts nor rejects the dialog by itself, so each
    // button does only what the constructor connects it to.
    auto* button = box->addButton(DriverDialogText(kDialogPageSetup, id), QDialogButtonBox::ActionRole);
    SetControlId(button, id);
    // Without this, Enter in one of the fields could press a button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CFontNameCombo::CFontNameCombo(QWidget* parent) : QComboBox(parent)
{
    for (const QString& family : QFontDatabase::families()) {
        // Leaves out fonts that do not scale smoothly and symbol fonts, in which ordinary text
        // would be unreadable.
        if (!QFontDatabase::isSmoothlyScalable(family) ||
            QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        addItem(family);
        setItemData(count() - 1, QFont(family, kListFontPoints), Qt::FontRole);
    }
}

void CFontNameCombo::SetFontName(const QString& name)
{
    // MatchFixedString ignores case, so "arial" selects an entry "Arial".
    int index = findText(name, Qt::MatchFixedString);
    if (index < 0) {
        // A configured font that the list lacks is added at the top. The name thus survives
        // opening the dialog and confirming it, instead of being replaced by some other font.
        insertItem(0, name);
        setItemData(0, QFont(name, kListFontPoints), Qt::FontRole);
        index = 0;
    }
    setCurrentIndex(index);
}

CFontStylesTab::CFontStylesTab(QWidget* parent)
    : QWidget(parent), header_text_(new QPlainTextEdit(this)), footer_text_(new QPlainTextEdit(this))
{
    header_ = AddFontRow(1052, 1053);
    table_ = AddFontRow(1056, 1057);
    footer_ = AddFontRow(1054, 1055);
    auto* layout = new QGridLayout(this);
    // The label's buddy is the font name, so the label's shortcut letter moves the focus there and
    // not to the size.
    auto add_row = [&](int row, std::uint32_t label_id, const FontRow& fonts) {
        auto* label = new QLabel(DriverDialogText(kDialogFontStyles, label_id), this);
        label->setBuddy(fonts.name);
        layout->addWidget(label, row, 0);
        layout->addWidget(fonts.name, row, 1);
        layout->addWidget(fonts.size, row, 2);
    };
    for (auto [edit, id] : {std::pair{header_text_, 1058u}, std::pair{footer_text_, 1050u}}) {
        SetControlId(edit, id);
        edit->setAccessibleName(DriverDialogText(kDialogFontStyles, id));
        // Tab moves on to the next field instead of putting a tab character into the page text.
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Room for three lines of text, plus 12 pixels for the frame and inner margin.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
    }
    add_row(0, kStatic1, header_);
    // Each page text sits in the row below its font and spans the name and size columns.
    layout->addWidget(header_text_, 1, 1, 1, 2);
    add_row(2, kStatic2, table_);
    add_row(3, kStatic3, footer_);
    layout->addWidget(footer_text_, 4, 1, 1, 2);
    layout->setColumnStretch(1, 1);
}

CFontStylesTab::FontRow CFontStylesTab::AddFontRow(std::uint32_t name_id, std::uint32_t size_id)
{
    FontRow row{new CFontNameCombo(this), new QComboBox(this)};
    SetControlId(row.name, name_id);
    SetControlId(row.size, size_id);
    row.name->setAccessibleName(DriverDialogText(kDialogFontStyles, name_id));
    row.size->setAccessibleName(DriverDialogText(kDialogFontStyles, size_id));
    row.size->setEditable(true);
    // A size typed by the user is used but does not join the list.
    row.size->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kFontSizes)
        row.size->addItem(QString::number(size));
    return row;
}

void CFontStylesTab::Show(const CPrintConfig& config)
{
    auto show = [](const FontRow& row, const std::string& name, int size) {
        row.name->SetFontName(QString::fromStdString(name));
        // Sets the text and not an index, so that a size missing from the list, such as 13, is
        // shown as well.
        row.size->setEditText(QString::number(size));
    };
    show(header_, config.header_font, config.header_font_size);
    show(table_, config.table_font, config.table_font_size);
    show(footer_, config.footer_font, config.footer_font_size);
    header_text_->setPlainText(Text(config.page_header));
    footer_text_->setPlainText(Text(config.page_footer));
}

// Writes into the configuration row by row, so after a fault the earlier rows are already changed.
// The caller has to pass a copy it can throw away, as ReadTabs() does.
std::optional<CFieldFault> CFontStylesTab::Read(CPrintConfig& config) const
{
    struct Field {
        const FontRow& row;
        std::string& name;
        std::int32_t& size;
    };
    const Field fields[] = {
        {header_, config.header_font, config.header_font_size},
        {table_, config.table_font, config.table_font_size},
        {footer_, config.footer_font, config.footer_font_size},
    };
    for (const Field& f : fields) {
        bool ok = false;
        const int size = f.row.size->currentText().trimmed().toInt(&ok);
        // An empty field, or text such as "9.5", fails the conversion and is reported just like a
        // number out of range.
        if (!ok || size < kFontSizeMin || size > kFontSizeMax)
            return CFieldFault{f.row.size, kFontSizeMin, kFontSizeMax};
        f.name = f.row.name->FontName().toStdString();
        f.size = size;
    }
    config.page_header = StoredText(*header_text_);
    config.page_footer = StoredText(*footer_text_);
    return std::nullopt;
}

CMarginsTab::CMarginsTab(QWidget* parent) : QWidget(parent)
{
    struct Place {
        std::uint32_t id;
        int row;
        int column;
    };
    // Top above the page, left and right beside it, bottom below it.
    constexpr Place kPlaces[] = {{1030, 0, 1}, {1021, 1, 0}, {1031, 1, 2}, {1027, 2, 1}};
    auto* layout = new QGridLayout(this);
    // The index means top, left, right, bottom. The places above, the values in Show() and the
    // fields in Read() must all keep this order, or margins would be swapped without any error.
    for (std::size_t i = 0; i < margins_.size(); ++i) {
        const Place& place = kPlaces[i];
        margins_[i] = new MarginSpin(this);
        SetControlId(margins_[i], place.id);
        const QString text = DriverDialogText(kDialogMargins, place.id);
        margins_[i]->setAccessibleName(WithoutMnemonic(text));
        auto* label = new QLabel(text, this);
        // The label keeps the mnemonic mark, which works through the buddy; only the accessible
        // name is stripped of it.
        label->setBuddy(margins_[i]);
        auto* cell = new QHBoxLayout;
        cell->addWidget(label);
        cell->addWidget(margins_[i]);
        layout->addLayout(cell, place.row, place.column, Qt::AlignCenter);
    }
    layout->addWidget(new PagePicture(this), 1, 1, Qt::AlignCenter);
}

void CMarginsTab::Show(const CPrintConfig& config)
{
    const std::int32_t values[] = {config.top_margin, config.left_margin, config.right_margin, config.bottom_margin};
    for (std::size_t i = 0; i < margins_.size(); ++i)
        margins_[i]->setValue(values[i]);
}

std::optional<CFieldFault> CMarginsTab::Read(CPrintConfig& config) const
{
    std::int32_t* fields[] = {&config.top_margin, &config.left_margin, &config.right_margin, &config.bottom_margin};
    for (std::size_t i = 0; i < margins_.size(); ++i) {
        const int value = margins_[i]->value();
        // In practice the upper bound is the one that refuses, because the spin box itself does
        // not go below kMarginMin.
        if (value < kMarginMin || value > kMarginMax)
            return CFieldFault{margins_[i], kMarginMin, kMarginMax};
        *fields[i] = value;
    }
    return std::nullopt;
}

// Both tabs are created with tabs_ as their parent, so tabs_ has to be declared before them in the
// class: members are initialised in the order of declaration.
CPrintConfigDlg::CPrintConfigDlg(const CPrintConfig& config, std::string settings_name, Use use, QWidget* parent)
    : QDialog(parent),
      config_(config),
      settings_name_(std::move(settings_name)),
      tabs_(new QTabWidget(this)),
      font_styles_(new CFontStylesTab(tabs_)),
      margins_(new CMarginsTab(tabs_))
{
    setWindowTitle(DriverDialogText(kDialogPageSetup, 0));
    SetControlId(tabs_, kTabControl);
    tabs_->addTab(font_styles_, DriverString(kFontStylesTab));
    tabs_->addTab(margins_, DriverString(kMarginsTab));
    font_styles_->Show(config_);
    margins_->Show(config_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print = AddButton(buttons, kIdOk);
    QPushButton* preview = AddButton(buttons, kPreviewButton);
    QPushButton* save = AddButton(buttons, kSaveAsDefaultButton);
    QPushButton* close = AddButton(buttons, kIdCancel);
    // Opened from the print dialog, the user can print or preview; opened alone, save the settings
    // as default. The close button is there in both cases.
    print->setVisible(use == Use::FromPrintDialog);
    preview->setVisible(use == Use::FromPrintDialog);
    save->setVisible(use == Use::Alone);
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(false); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPrint(true); });
    connect(save, &QPushButton::clicked, this, &CPrintConfigDlg::OnSaveAsDefault);
    connect(close, &QPushButton::clicked, this, &CPrintConfigDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// preview_ has a meaning only after kIdOk, as OnPrint() sets it just before ending the dialog with
// that result.
CPrintConfigDlg::Outcome CPrintConfigDlg::Run()
{
    if (RunModal(*this) != kIdOk)
        return Outcome::Closed;
    return preview_ ? Outcome::Preview : Outcome::Print;
}

// Escape and the window's close button also arrive here, so they give the same result as the close
// button in the dialog.
void CPrintConfigDlg::reject()
{
    done(kIdCancel);
}

bool CPrintConfigDlg::ReadTabs()
{
    // Both tabs write into this copy. If the second one refuses, what the first one wrote is
    // dropped and config_ stays as it was.
    CPrintConfig read = config_;
    if (const auto fault = font_styles_->Read(read))
        return Refuse(font_styles_, *fault);
    if (const auto fault = margins_->Read(read))
        return Refuse(margins_, *fault);
    config_ = read;
    return true;
}

// Returns false in every case, so that ReadTabs() can hand the result straight on.
bool CPrintConfigDlg::Refuse(QWidget* tab, const CFieldFault& fault)
{
    // The faulty field may be on the tab that is hidden, so its tab comes forward before the
    // message appears and the field gets the focus.
    tabs_->setCurrentWidget(tab);
    ShowDriverMessage(this, kRangeMessage,
                      DriverFormat(kRangeMessage, {std::int64_t{fault.min}, std::int64_t{fault.max}}));
    fault.field->setFocus();
    return false;
}

void CPrintConfigDlg::OnPrint(bool preview)
{
    if (!ReadTabs())
        return;
    preview_ = preview;
    done(kIdOk);
}

// The dialog stays open afterwards, and config_ keeps the values just read.
void CPrintConfigDlg::OnSaveAsDefault()
{
    if (ReadTabs())
        SavePrintConfig(settings_name_, config_);
}

}  // namespace vlk
