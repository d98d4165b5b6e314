#pragma once
// Printing the sets marked in the workspace: each is fetched from where it
// lives (the relay's through the relay worker, one after the other; PC
// files and handheld sets at once), a set that cannot be had is left out
// (a relay block with a wrong checksum with message 1454, nothing written
// to the relay), and the rows of all go to the print driver together.
// GUI thread only; it deletes itself when the job has gone to the driver.

#include <QObject>

#include <deque>
#include <vector>

#include "views/print_export.h"

class QStandardItem;
class QWidget;

namespace zek {

struct CProgramState;

class CMarkedPrint : public QObject {
    Q_OBJECT
public:
    // Starts with the marked items; the job goes out when all are fetched.
    // window (the main frame) owns the job and is the window of its messages.
    static void Start(CProgramState& state, const std::vector<QStandardItem*>& items, QWidget* window);

private:
    struct CItem {
        int data;
        QString name;
    };
    CMarkedPrint(CProgramState& state, std::deque<CItem> items, QWidget* window);
    void Next();
    void Fetch(const CItem& item);

    CProgramState& state_;
    QWidget* window_;  // not owned: the owner of this job
    std::deque<CItem> items_;
    std::vector<CPrintedSet> sets_;
    QString waiting_for_;  // the relay item whose answer is awaited
    int waiting_data_ = -1;
};

}  // namespace zek
