#pragma once

#include <QString>

#include <memory>

class IBACMessage2;
class IBACSegment3;

// Dialogue states of the banking component.
enum TBACDialogState : int
{
    dsNew = 0,
    dsOpen = 4,
    dsAborted = 32,
    dsEnded = 64
};

// One FinTS dialogue of the banking component: begun once, executing any number of order
// segments, ended once. A failure of the connection or of the bank's system raises
// EOleException; an aborted dialogue (a TAN not given) is in state dsAborted afterwards.
class IBACDialog
{
public:
    virtual ~IBACDialog() = default;

    virtual int State() const = 0;
    // The bank's message-level text of the last answer.
    virtual QString HBCIResult() const = 0;
    // The highest return code of the last answer; 0 before any.
    virtual int ResultCode() const = 0;
    // pMode and pReserved are 1 and 0; pID is the customer ID, else the user ID.
    virtual std::shared_ptr<IBACMessage2> BeginDialog(int pMode, const QString& pID,
                                                      int pReserved) = 0;
    virtual std::shared_ptr<IBACMessage2>
    ExecuteSegment(const std::shared_ptr<IBACSegment3>& pSegment) = 0;
    virtual std::shared_ptr<IBACMessage2> EndDialog() = 0;
};
