// Feeds arbitrary bytes, parsed as JSON, to every record reader and then
// through the records' writers and display texts. A reader must never crash
// or throw, whatever the service sends.
#include "model/config.h"
#include "model/currency.h"
#include "model/feature_suggestion.h"
#include "model/json_reading.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "model/user_object.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace brivane;

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// An exception other than IncompleteRecordError escapes and ends the run. toString() is called
// outside the try block, so it has to cope with incomplete records without throwing.
template <typename Record>
void writeSafely(const Record &record)
{
    try {
        (void)record.toJson().toJsonBytes();
    } catch (const IncompleteRecordError &) {
        // An incomplete record refusing to be written is the documented outcome.
    }
    (void)record.toString();
}

// The same object goes to every reader whatever its shape, so each one also meets missing fields
// and fields meant for another record.
void exercise(const QJsonObject &object)
{
    const Project project = Project::fromMysqlDatabase(object);
    writeSafely(project);
    (void)project.getRateOrBudget();

    writeSafely(Client::fromMysqlDatabase(object));

    const TransactionObject transaction = TransactionObject::fromMysqlDatabase(object);
    writeSafely(transaction);
    (void)transaction.getPrice();
    (void)transaction.getFormattedDate();

    const LogObject log = LogObject::fromMysqlDatabase(object);
    writeSafely(log);
    (void)log.getFormattedDuration();
    (void)log.getFormattedDate();

    writeSafely(Currency::fromMysqlDatabase(object));
    writeSafely(Config::fromMysqlDatabase(object));
    writeSafely(UserObject::fromMysqlDatabase(object));

    const FeatureSuggestion suggestion = FeatureSuggestion::fromMysqlDatabase(object);
    writeSafely(suggestion);
    (void)suggestion.getUserEmail();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser installs the silent handler on the first input and is skipped on
    // later ones.
    static const bool quiet = [] {
        qInstallMessageHandler(silence);
        return true;
    }();
    (void)quiet;
    // fromRawData wraps the fuzzer's buffer without copying it, which holds because the buffer
    // outlives this call. Bytes that are not valid JSON give a null document, neither object nor
    // array, so nothing is exercised.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (document.isObject()) {
        exercise(document.object());
    } else if (document.isArray()) {
        // Elements are exercised one by one and non-objects are skipped: [{"id":1},2] leads to a
        // single exercise() call.
        for (const auto &value : document.array()) {
            if (value.isObject())
                exercise(value.toObject());
        }
    }
    return 0;
}
