#include "views/rated_current_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "lang/text_format.h"
#include "ui/control_id.h"
#include "ui/modal.h"
#include "views/edit_controls.h"
#include "views/edit_values.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 151;
constexpr std::uint32_t kGroup = 1087;
constexpr std::uint32_t kRelativeLabel = 1115;
constexpr std::uint32_t kLowerLimit = 1094;
constexpr std::uint32_t kUpperLimit = 1095;
constexpr std::uint32_t kLowerLess = 1096;
constexpr std::uint32_t kUpperLess = 1097;
constexpr std::uint32_t kValueEdit = 1044;
constexpr std::uint32_t kOk = 1;

// Radio and range label of each range; the relative radio's label is fixed.
struct CRangeControls {
    std::uint32_t radio;
    std::uint32_t label;
};
// The position in this table is the range index used by RangeLimits and ConvertRangeValue, and it
// also becomes the radio's button id. The order therefore has to match the units in edit_values.
constexpr CRangeControls kRanges[kRangeCount] = {
    {1082, 1088}, {1083, 1089}, {1084, 1090}, {1085, 1091}, {1112, 1092}, {1114, 1113}, {1086, kRelativeLabel},
};

QLabel* NewLabel(QDialog& dialog, std::uint32_t id, const QString& text)
{
    auto* label = new QLabel(text, &dialog);
    vlk::SetControlId(label, id);
    return label;
}

// "8 A  -- 28 A": a W range from its lower limit to the whole amperes of
// its upper one.
QString RangeLabel(int index, double upper_factor)
{
    const CLimits limits = RangeLimits(index, upper_factor);
    const auto lower = static_cast<std::int64_t>(limits.lower);
    // Only the label is cut to whole amperes. With a factor of 3.3 the first range ends at 26.4 A:
    // its label says 26, while the limit beside the edit shows 26.4 and is what counts.
    const auto upper = static_cast<std::int64_t>(std::trunc(limits.upper));
    return QString::fromStdString(vlk::FormatText("%i A  -- %i A", {lower, upper}));
}

class CRatedCurrentDialog : public QDialog {
public:
    CRatedCurrentDialog(QWidget* parent, const CRatedCurrentRequest& request);

    // Meaningful after acceptance, when OnOk has stored the checked value. The index is turned
    // back into a range type, which counts from 1.
    CRatedCurrent result() const { return {RangeTypeOf(index_), value_}; }

private:
    void OnRange(int index);
    void OnOk();
    void Fill();

    double upper_factor_;
    int index_;  // the range whose unit and limits the edit is in
    // In the unit of index_, so the two have to change together. Text being typed is not in here
    // until OnRange or OnOk has read it.
    double value_;
    QButtonGroup* radios_;
    QLineEdit* edit_;
    QLabel* lower_;
    QLabel* upper_;
};

CRatedCurrentDialog::CRatedCurrentDialog(QWidget* parent, const CRatedCurrentRequest& request)
    : QDialog(parent), upper_factor_(request.upper_factor), index_(RangeIndex(request.current.range_type)),
      value_(request.current.value), radios_(new QButtonGroup(this)),
      edit_(NewNumberEdit(*this, kValueEdit, EditDialogText(kDialog, 0))),
      lower_(NewLabel(*this, kLowerLimit, {})), upper_(NewLabel(*this, kUpperLimit, {}))
{
    setWindowTitle(EditDialogText(kDialog, 0));
    auto* group = new QGroupBox(EditDialogText(kDialog, kGroup), this);
    vlk::SetControlId(group, kGroup);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < kRangeCount; ++i) {
        auto* radio = new QRadioButton(EditDialogText(kDialog, kRanges[i].radio), group);
        vlk::SetControlId(radio, kRanges[i].radio);
        radios_->addButton(radio, i);
        grid->addWidget(radio, i, 0);
        const QString label =
            i == kRelativeIndex ? EditDialogText(kDialog, kRelativeLabel) : RangeLabel(i, upper_factor_);
        grid->addWidget(NewLabel(*this, kRanges[i].label, label), i, 1);
    }
    edit_->setEnabled(!request.value_locked);
    lower_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* limits = new QHBoxLayout;
    limits->addWidget(lower_);
    limits->addWidget(NewLabel(*this, kLowerLess, EditDialogText(kDialog, kLowerLess)));
    limits->addWidget(edit_);
    limits->addWidget(NewLabel(*this, kUpperLess, EditDialogText(kDialog, kUpperLess)));
    limits->addWidget(upper_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(limits);
    const CDialogButtons buttons = AddDialogButtons(*this, *layout, kDialog, kOk);
    connect(buttons.ok, &QPushButton::clicked, this, &CRatedCurrentDialog::OnOk);
    connect(radios_, &QButtonGroup::idClicked, this, &CRatedCurrentDialog::OnRange);
    QWidget::setTabOrder(radios_->button(kRangeCount - 1), edit_);  // the ranges, then the value below them
    Fill();
}

// A typed value must suit the range it was typed in before it is converted;
// otherwise the old range stays chosen and the typed text stays. A locked
// value is converted as it is, so that a range that cannot hold it can be
// left again.
void CRatedCurrentDialog::OnRange(int index)
{
    const std::optional<double> value =
        edit_->isEnabled() ? ReadNumber(*edit_, RangeLimits(index_, upper_factor_)) : std::optional(value_);
    if (!value) {
        // The click has already moved the mark to the new radio, so it has to be set back to the
        // range still in force.
        radios_->button(index_)->setChecked(true);
        return;
    }
    // A value of 20 in the second range (unit 1) becomes 40 in the third (unit 2) and 1.25 in the
    // relative one (unit 0.0625). The converted value is not checked here; that is left to the
    // next change or to OK.
    value_ = ConvertRangeValue(*value, index_, index);
    index_ = index;
    Fill();
}

// A locked value is read and checked as well. If the chosen range cannot hold it, the message
// appears and the dialog stays open until another range is chosen or it is cancelled.
void CRatedCurrentDialog::OnOk()
{
    const std::optional<double> value = ReadNumber(*edit_, RangeLimits(index_, upper_factor_));
    if (!value)
        return;
    value_ = *value;
    accept();
}

void CRatedCurrentDialog::Fill()
{
    const CLimits limits = RangeLimits(index_, upper_factor_);
    radios_->button(index_)->setChecked(true);
    // Tab goes into the group at the chosen range, so that a following
    // Space keeps it; the arrow keys move among the ranges.
    for (QAbstractButton* radio : radios_->buttons())
        radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    ShowNumber(*edit_, value_);
    lower_->setText(QString::fromStdString(FormatEditNumber(limits.lower)));
    upper_->setText(QString::fromStdString(FormatEditNumber(limits.upper)));
}

}  // namespace

// Cancelling discards the conversions made meanwhile, since they exist only in the dialog's
// members.
std::optional<CRatedCurrent> AskRatedCurrent(QWidget* parent, const CRatedCurrentRequest& request)
{
    CRatedCurrentDialog dialog(parent, request);
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}

}  // namespace zek
