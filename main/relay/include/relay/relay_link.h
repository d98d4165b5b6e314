#pragma once
// The main program's relay connection, off the GUI thread. Every device
// operation (connect, read, write with its read-back, trip values, release)
// runs on one worker thread of its own, which alone owns the device client;
// one operation at a time. Progress, messages of the device client and
// results come back to the GUI thread as queued calls, so the window keeps
// answering while a silent relay costs its time-outs (about 18 s to give up
// on connecting).
//
// Every operation that reads or writes a block leaves a settings record
// (records/): the worker builds it from what the device client knows and
// hands it to the records' own thread, so that neither the GUI nor the
// relay waits for a database.
//
// Threads: the object lives on the GUI thread; its worker thread runs the
// jobs in order; the records thread (records::RecordsWorker) keeps the
// records in order. No lock is shared: the client is touched only by the
// worker, the state below only by the GUI thread. The destructor lets the
// running job end (device calls are bounded), releases the client on the
// worker thread and joins it.

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "device/device_client.h"
#include "device/relay_operations.h"
#include "model/parameter_block.h"
#include "records/record.h"

namespace records {
class RecordsWorker;
}

class QThread;

namespace zek {

class CRelayLink : public QObject {
    Q_OBJECT
public:
    explicit CRelayLink(QObject* parent = nullptr);
    ~CRelayLink() override;

    bool busy() const { return pending_ > 0; }
    bool connected() const { return connected_; }
    // The relay's hardware type and the library that answered, once connected.
    std::int32_t hardware_type() const { return hardware_type_; }
    const QString& library() const { return library_; }

    // Callwire8 first, then Callwire32, each with the connection test.
    void Connect();
    // Drops the client (and its library).
    void Disconnect();
    void ReadParameters();
    // The block as the relay holds it, without replacing a wrong checksum
    // and without a message (for printing).
    void ReadBlock();
    // Writes the block with a fresh checksum and reads it back (also after
    // a failed write); previous is the relay's set as last read.
    void WriteParameters(const vlk::dt_parameter& block, const std::optional<vlk::dt_parameter>& previous);
    void ReadTripValues();
    // The record of a set stored to or fetched from a PC file (store, fetch).
    void RecordFileOperation(records::Operation operation, const vlk::dt_parameter& block, const QString& file);

signals:
    void BusyChanged(bool busy);
    // What the worker does, in words; "" when it is done.
    void Progress(const QString& step);
    // A message of the device client for the user.
    void Message(const QString& text);
    // cause: why neither library passed, in words ("" once connected).
    void ConnectFinished(bool connected, std::int32_t hardware_type, const QString& cause);
    void ParametersRead(const CReadReport& report);
    void BlockRead(ReadBlockResult result, const vlk::dt_parameter& block);
    void ParametersWritten(const CWriteReport& report);
    void TripValuesRead(bool read, const std::array<std::uint8_t, 10>& record, std::int32_t hardware_type);
    // Settings records could not be stored: they wait in the spool (told
    // the first time since all were stored), or this one is lost; the reason.
    void RecordsPending(const QString& reason, bool lost);
    // A record was kept (stored or waiting in the spool): lists of records may show it.
    void RecordKept();

private:
    // The worker's side: what it owns.
    struct CWorkerState {
        std::unique_ptr<CDeviceClient> device;
        std::optional<records::Block> last_read;  // the block last read on this connection
    };
    using Job = std::function<void(CWorkerState& state)>;
    void Run(const QString& step, Job job);
    // Called on the worker thread: hands a result to the GUI thread.
    void Deliver(std::function<void()> result);
    void Finished();
    CDeviceClient::MessageSink WorkerSink();
    // Called on the worker thread: the record goes to the records thread.
    void Keep(records::Record record);
    void KeepRead(CWorkerState& state, ReadBlockResult result, const vlk::dt_parameter& block);

    QThread* thread_;
    QObject* worker_;  // lives on thread_
    std::shared_ptr<CWorkerState> state_;
    int pending_ = 0;
    bool connected_ = false;
    std::int32_t hardware_type_ = 0;
    QString library_;
    std::unique_ptr<records::RecordsWorker> records_;
};

}  // namespace zek
