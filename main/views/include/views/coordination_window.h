#pragma once
// The coordination window: two or more parameter sets (of the relay, PC
// files, the handheld) ordered from downstream to upstream, each with its
// current ratio, on one plot in primary amperes, and the grading table of
// each adjacent pair under it. The order is changed by dragging a set in the
// list or with its buttons; a set's ratio is asked the first time it enters
// (kept per set name in the user settings, Software\VLK\ZEK\Coordination)
// and changed with "Ratio...". The window follows every change of its sets'
// blocks; print, PDF and CSV come from the same picture as the screen.
// GUI thread only.

#include <QMdiSubWindow>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "documents/doc_kind.h"
#include "model/parameter_block.h"
#include "views/coordination_painter.h"

class QDoubleSpinBox;
class QListWidget;
class QMenu;
class QTableWidget;

namespace zek {

class CProgramEvents;

// A set by where it lives and its name in the workspace.
struct CCoordinatedSet {
    DocKind kind;
    QString name;
    bool operator==(const CCoordinatedSet&) const = default;
};

// Where the window takes its sets' blocks from, as they are now; nothing for
// a set not at hand. Candidates: every set that could be added.
struct CCoordinationSource {
    std::function<std::optional<vlk::dt_parameter>(const CCoordinatedSet&)> block_of;
    std::function<std::vector<CCoordinatedSet>()> candidates;
};

class CCoordinationView : public QWidget {
    Q_OBJECT
public:
    explicit CCoordinationView(const CCoordinationPicture& picture, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {560, 480}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CCoordinationPicture& picture_;
};

class CCoordinationWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    CCoordinationWindow(const std::vector<CCoordinatedSet>& sets, CCoordinationSource source, CProgramEvents& events,
                        QWidget* parent = nullptr);

    const CCoordinationPicture& picture() const { return picture_; }
    const std::vector<CCoordinatedSet>& sets() const { return sets_; }
    CCoordinationView& view() const { return *view_; }
    QTableWidget& table() const { return *table_; }
    QListWidget& list() const { return *list_; }
    QDoubleSpinBox& margin() const { return *margin_; }

    // Writes the page as a one-page PDF, replacing the file at once; false
    // with the reason in why when it cannot be written.
    bool SavePdf(const QString& path, QString* why = nullptr) const;
    // The grading table as comma-separated values, replacing the file.
    bool SaveCsv(const QString& path, QString* why = nullptr) const;

    void AddSet(const CCoordinatedSet& set);
    void RemoveCurrent();
    void MoveCurrent(int by);
    // Asks the current set's ratio again.
    void EditCurrentRatio();

private:
    void BuildList();
    void Recompute();
    void FillTable();
    // Asks for the set's ratio; false when the user cancels or the text is refused.
    bool AskRatio(const CCoordinatedSet& set, QString& ratio);
    void StoreRatio(const CCoordinatedSet& set, const QString& ratio);
    void Print();
    void ChoosePdf();
    void ChooseCsv();
    using Saver = bool (CCoordinationWindow::*)(const QString& path, QString* why) const;
    // Asks for the file to write and writes it with save; a failure is told.
    void ChooseAndSave(const QString& caption, const QString& filter, const QString& suffix, Saver save);
    void FillAddMenu();
    void ReportNotSaved(const QString& path, const QString& why);
    void TakeListOrder();

    CCoordinationSource source_;
    std::vector<CCoordinatedSet> sets_;
    QStringList ratios_;
    CCoordinationPicture picture_;
    QListWidget* list_;
    QDoubleSpinBox* margin_;
    CCoordinationView* view_;
    QTableWidget* table_;
    QMenu* add_menu_;
};

}  // namespace zek
