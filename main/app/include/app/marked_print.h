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

namespace zek {

struct CProgramState;

class CMarkedPrint : public QObject {
    Q_OBJECT
public:
    // Starts with the marked items; the job goes out when all are fetched.
    static void Start(CProgramState& state, const std::vector<QStandardItem*>& items, QObject* parent);

private:
    struct CItem {
        int data;
        QString name;
    };
    CMarkedPrint(CProgramState& state, std::deque<CItem> items, QObject* parent);
    void Next();
    void Fetch(const CItem& item);

    CProgramState& state_;
    std::deque<CItem> items_;
    std::vector<CPrintedSet> sets_;
    QString waiting_for_;  // the relay item whose answer is awaited
    int waiting_data_ = -1;
};

}  // namespace zek
