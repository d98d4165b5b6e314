#pragma once
// The tripping curve of a parameter set in a child window of its own,
// beside the set's table. It follows the set's edits and the trip record of
// an open trip values view, and closes with the set. Printing and PDF use
// the same paint routine as the screen, with the set's name, the date and
// its settings beside the plot. GUI thread only.

#include <QMdiSubWindow>
#include <QWidget>

class QPrinter;

namespace zek {

class CZEKDoc;

class CCurveView : public QWidget {
    Q_OBJECT
public:
    CCurveView(CZEKDoc& set, QWidget* parent = nullptr);

    // Writes the curves as a one-page PDF, replacing the file at once;
    // false when it cannot be written, with the reason in why.
    bool SavePdf(const QString& path, QString* why = nullptr) const;
    void Print();
    void ChoosePdf();
    QSize sizeHint() const override { return {640, 560}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintOn(QPainter& painter, const QRect& area) const;
    void PaintPage(QPainter& painter, const QRect& page) const;

    CZEKDoc& set_;
};

class CCurveWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    CCurveWindow(CZEKDoc& set, QWidget* parent = nullptr);
    CCurveView& view() const { return *view_; }

private:
    CCurveView* view_;
};

}  // namespace zek
