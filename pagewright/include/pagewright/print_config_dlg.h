#pragma once
// The page setup (dialog 105, "Page Setup"): the tabs "Font Styles"
// (CFontStylesTab: font name, size and text of the page header, the table
// and the page footer) and "Margins" (CMarginsTab: four margins in
// millimetres), and the buttons "Print...", "Print Preview...", "Save as
// Default" and "Close". Alone it offers "Save as Default" and "Close";
// opened from the print dialog, all but "Save as Default". A margin
// outside 0..300 or a font size outside 1..144 shows the range message and
// keeps the dialog open. GUI thread only.

#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pagewright/print_config.h"

class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace vlk {

// A field whose value is outside its range.
struct CFieldFault {
    QWidget* field;
    int min;
    int max;
};

// The installed scalable font families without symbol fonts, each drawn
// in its own face at 9 points. A name that is not installed is kept as an
// entry of its own, so that a stored choice survives.
class CFontNameCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CFontNameCombo(QWidget* parent = nullptr);
    void SetFontName(const QString& name);
    QString FontName() const { return currentText(); }
};

class CFontStylesTab : public QWidget {
    Q_OBJECT
public:
    explicit CFontStylesTab(QWidget* parent = nullptr);
    void Show(const CPrintConfig& config);
    // Reads names, sizes and texts; the first size that is not a number of
    // 1..144, if any.
    std::optional<CFieldFault> Read(CPrintConfig& config) const;

private:
    struct FontRow {
        CFontNameCombo* name;
        QComboBox* size;
    };
    FontRow AddFontRow(std::uint32_t name_id, std::uint32_t size_id);

    FontRow header_;
    FontRow table_;
    FontRow footer_;
    QPlainTextEdit* header_text_;
    QPlainTextEdit* footer_text_;
};

class CMarginsTab : public QWidget {
    Q_OBJECT
public:
    explicit CMarginsTab(QWidget* parent = nullptr);
    void Show(const CPrintConfig& config);
    // Reads the margins; the first one outside 0..300, if any.
    std::optional<CFieldFault> Read(CPrintConfig& config) const;

private:
    // Top, left, right, bottom.
    std::array<QSpinBox*, 4> margins_{};
};

class CPrintConfigDlg : public QDialog {
    Q_OBJECT
public:
    enum class Use { Alone, FromPrintDialog };
    enum class Outcome { Closed, Print, Preview };

    CPrintConfigDlg(const CPrintConfig& config, std::string settings_name, Use use, QWidget* parent = nullptr);

    Outcome Run();
    // The setup as the tabs gave it at "Print...", "Print Preview..." or
    // "Save as Default"; the one given before that.
    const CPrintConfig& config() const { return config_; }
    QTabWidget* tabs() const { return tabs_; }

    void reject() override;

private:
    // Reads both tabs into the setup; false, with the range message shown
    // and the field focused, when a field is out of its range.
    bool ReadTabs();
    bool Refuse(QWidget* tab, const CFieldFault& fault);
    void OnPrint(bool preview);
    void OnSaveAsDefault();

    CPrintConfig config_;
    std::string settings_name_;
    QTabWidget* tabs_;
    CFontStylesTab* font_styles_;
    CMarginsTab* margins_;
    bool preview_ = false;
};

}  // namespace vlk
