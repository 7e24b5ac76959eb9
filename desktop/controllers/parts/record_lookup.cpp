/*
 * Follows one record id from request to outcome and derives the screen's status from the id asked
 * for, the id shown, whether the look-up has ended and whether a save is running. A caller awaits
 * find, names the record through setShown and calls finish, after which the status can turn Ready.
 * Changes to this state end in announce, which signals when the derived status differs from the
 * last one.
 */
#include "controllers/parts/record_lookup.h"

#include "data_controllers/record_list_model.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLookup, "brivane.pages.lookup")

namespace brivane {

RecordLookup::RecordLookup(Source source, RecordListModelBase *list, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    // A record deleted (or listed again) while its screen is open changes
    // what the screen shows.
    if (list)
        connect(list, &RecordListModelBase::changed, this, &RecordLookup::announce);
    m_last = status();
}

RecordStatus::Value RecordLookup::status() const
{
    if (m_busy)
        return RecordStatus::Loading;
    if (!m_requested)
        return m_shown ? RecordStatus::Ready : RecordStatus::Loading;
    const bool listed = m_source.listed && m_source.listed(*m_requested);
    // With 7 asked for while 5 is still shown the ids differ, so the status stays Loading and the
    // old record does not pass for the new one.
    if (listed && m_done && m_shown == m_requested)
        return RecordStatus::Ready;
    if (!listed && m_done)
        return RecordStatus::Missing;
    return RecordStatus::Loading;
}

void RecordLookup::announce()
{
    const RecordStatus::Value now = status();
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT statusChanged();
}

void RecordLookup::request(qint64 id)
{
    if (m_requested == id)
        return;
    m_requested = id;
    m_done = false;
    announce();
}

QCoro::Task<bool> RecordLookup::find(qint64 id)
{
    request(id);
    // The object can be destroyed during either wait, so self is tested before a member is touched
    // again.
    QPointer self(this);
    if (!m_source.listed(id)) {
        if (!m_source.exampleMode())
            co_await m_source.reload();
        // A newer request made during the reload owns m_done now, so this older look-up leaves
        // without setting it.
        if (!self || m_requested != id)
            co_return false;
        if (!m_source.listed(id)) {
            qCInfo(lcLookup) << "record" << id << "is not listed";
            m_done = true;
            announce();
            co_return false;
        }
    }
    if (!m_source.detailLoaded(id)) {
        co_await m_source.fetchDetail(id);
        if (!self)
            co_return false;
    }
    co_return true;
}

void RecordLookup::finish(qint64 id)
{
    // A late finish for an earlier id must not end the look-up of the current one.
    if (m_requested == id)
        m_done = true;
    announce();
}

void RecordLookup::setShown(std::optional<qint64> id)
{
    m_shown = id;
    announce();
}

void RecordLookup::setBusy(bool busy)
{
    m_busy = busy;
    announce();
}

void RecordLookup::forget()
{
    m_requested.reset();
    m_shown.reset();
    m_done = false;
    announce();
}

} // namespace brivane
