/*
 * Builds a small SEPA message for tests, with a fixed own account, a fixed execution date and
 * pOrders numbered orders to fixed counter-accounts. Mandate data is added to each order when the
 * descriptor is a direct debit version. Calling Complete() is left to the caller.
 */
#include "tests/platform/bac/sepa/SepaTestMessages.h"

#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"

std::shared_ptr<IBACSepaMessage1> MakeSepaMessage(const QString& pDescriptor, int pOrders)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->SetDescriptor(pDescriptor);
    // Only pain.008 descriptors are treated as debits; any other descriptor gets plain transfer
    // orders.
    const bool debit = pDescriptor.startsWith(QLatin1String("pain.008"));
    std::shared_ptr<IBACAccount1> own = CoBACAccount::Create();
    own->SetIBAN("DE89370400440532013000");
    own->SetBIC("COBADEFFXXX");
    own->SetName1("Verein Lindenhof e.V.");
    message->SetInitiatorAccount(own);
    message->SetExecutionDate(QDate(2030, 3, 1));
    // Zero or a negative pOrders gives a message without orders.
    for (int i = 0; i < pOrders; ++i)
    {
        std::shared_ptr<IBACSepaOrder> order = message->Orders()->Add();
        std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
        other->SetIBAN("DE02120300000000202051");
        other->SetBIC("BYLADEM1001");
        other->SetName1(QStringLiteral("Mitglied %1").arg(i + 1));
        order->SetOtherAccount(other);
        // Amounts rise by one cent per order, so three orders get 10.00, 10.01 and 10.02.
        order->SetAmount(Currency::FromCents(1000 + i));
        order->SetPurpose(QStringLiteral("Beitrag %1").arg(i + 1));
        if (debit)
        {
            order->SetValue("/DrctDbtTx/MndtRltdInf/MndtId", QStringLiteral("M-%1").arg(i + 1));
            order->SetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr", "2029-06-30");
            order->SetValue("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id", "DE98ZZZ09999999999");
        }
    }
    return message;
}
