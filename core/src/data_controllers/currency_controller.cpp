#include "data_controllers/currency_controller.h"

#include "helpers/detach.h"

#include <QPointer>

namespace brivane {

CurrencyController::CurrencyController(QObject *parent)
    : Controller(parent)
{
}

void CurrencyController::onInit()
{
    Controller::onInit();
    // At once, not after the first screen like the configuration: the
    // dashboard's balance waits for a currency, and a signed-in start shows
    // it on its first screen.
    detach(load(), "loading the currencies");
}

QCoro::Task<void> CurrencyController::load()
{
    QPointer self(this);
    RecordList<Currency> answer = (co_await Api::instance().getCurrencies()).valueOr({});
    if (!self)
        co_return; // gone while the service answered
    m_currencies = std::move(answer);
    Q_EMIT currenciesChanged();
}

QStringList CurrencyController::getCurrencySymbols() const
{
    QStringList symbols;
    for (const auto &currency : m_currencies) {
        // Null entries are skipped too, so positions here need not match those in currencies().
        if (currency && currency->symbols)
            symbols.append(*currency->symbols);
    }
    return symbols;
}

} // namespace brivane
