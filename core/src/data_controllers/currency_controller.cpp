#include "data_controllers/currency_controller.h"

#include "helpers/detach.h"
#include "services/first_screen_gate.h"

#include <QPointer>

namespace brivane {

CurrencyController::CurrencyController(QObject *parent)
    : Controller(parent)
{
}

void CurrencyController::onInit()
{
    Controller::onInit();
    detach(loadAfterFirstScreen(), "loading the currencies");
}

QCoro::Task<void> CurrencyController::loadAfterFirstScreen()
{
    // Every screen that shows a currency follows the list when it arrives
    // (currenciesChanged), so the first one is not kept waiting for it.
    QPointer self(this);
    co_await FirstScreenGate::untilOpen();
    if (self)
        co_await load();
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
        if (currency && currency->symbols)
            symbols.append(*currency->symbols);
    }
    return symbols;
}

} // namespace brivane
