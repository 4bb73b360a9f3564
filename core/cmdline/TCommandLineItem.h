#pragma once

#include "core/rtl/TSet.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// One registered command-line switch: its name, the moments of the program's life at which it is
// acted on, whether a value follows it, whether it is a parent that child switches may follow,
// and its command and validation. Value, position and children describe what the walk that is
// running found; they are reset after the switch was acted on.

enum TTimeMoment : quint8
{
    tmInitialize,
    tmCreate,
    tmShow,
    tmHide,
    tmDestroy,
    tmFinalize
};
using TTimeMoments = TSet<TTimeMoment, 6>;

enum TValueExpected : quint8
{
    veYes,
    veNo,
    veOptional
};

class ICommandLineItem;
using ICommandLineItemPtr = std::shared_ptr<ICommandLineItem>;

using TParameterCommand = std::function<void(const ICommandLineItemPtr& pItem)>;
using TValidateEvent = std::function<bool(const ICommandLineItemPtr& pItem)>;

class ICommandLineItem
{
public:
    virtual ~ICommandLineItem() = default;

    virtual TTimeMoments GetTimeMoments() const = 0;
    virtual QString GetParameter() const = 0;
    virtual QString GetValue() const = 0;
    virtual int GetPosition() const = 0;
    virtual TValueExpected GetHasValue() const = 0;
    virtual bool GetIsParent() const = 0;
    virtual QList<ICommandLineItemPtr> GetChildren() const = 0;
    virtual TParameterCommand GetCommand() const = 0;
    virtual bool GetWasOptionalValueUsed() const = 0;
    virtual TValidateEvent GetValidate() const = 0;

    virtual void SetTimeMoments(const TTimeMoments& pValue) = 0;
    virtual void SetParameter(const QString& pValue) = 0;
    virtual void SetValue(const QString& pValue) = 0;
    virtual void SetPosition(int pValue) = 0;
    virtual void SetHasValue(TValueExpected pValue) = 0;
    virtual void SetIsParent(bool pValue) = 0;
    virtual void SetChildren(const QList<ICommandLineItemPtr>& pValue) = 0;
    virtual void SetCommand(const TParameterCommand& pValue) = 0;
    virtual void SetWasOptionalValueUsed(bool pValue) = 0;
    virtual void SetValidate(const TValidateEvent& pValue) = 0;
};

class TCommandLineItem : public ICommandLineItem
{
public:
    TCommandLineItem(const TTimeMoments& pTimeMoments, const TValidateEvent& pValidate,
                     const TParameterCommand& pCommand, bool pIsParent, TValueExpected pHasValue,
                     const QString& pParameter);

    // Forgets what the last walk found: value, position and the optional-value flag. The parser
    // empties a parent's children itself, after resetting each of them.
    void Reset();

    TTimeMoments GetTimeMoments() const override { return fTimeMoments; }
    QString GetParameter() const override { return fParameter; }
    QString GetValue() const override { return fValue; }
    int GetPosition() const override { return fPosition; }
    TValueExpected GetHasValue() const override { return fHasValue; }
    bool GetIsParent() const override { return fIsParent; }
    QList<ICommandLineItemPtr> GetChildren() const override { return fChildren; }
    TParameterCommand GetCommand() const override { return fCommand; }
    bool GetWasOptionalValueUsed() const override { return fWasOptionalValueUsed; }
    TValidateEvent GetValidate() const override { return fValidate; }

    void SetTimeMoments(const TTimeMoments& pValue) override { fTimeMoments = pValue; }
    void SetParameter(const QString& pValue) override { fParameter = pValue; }
    void SetValue(const QString& pValue) override { fValue = pValue; }
    void SetPosition(int pValue) override { fPosition = pValue; }
    void SetHasValue(TValueExpected pValue) override { fHasValue = pValue; }
    void SetIsParent(bool pValue) override { fIsParent = pValue; }
    void SetChildren(const QList<ICommandLineItemPtr>& pValue) override { fChildren = pValue; }
    void SetCommand(const TParameterCommand& pValue) override { fCommand = pValue; }
    void SetWasOptionalValueUsed(bool pValue) override { fWasOptionalValueUsed = pValue; }
    void SetValidate(const TValidateEvent& pValue) override { fValidate = pValue; }

private:
    TTimeMoments fTimeMoments;
    QString fParameter;
    QString fValue;
    int fPosition = -1;
    TValueExpected fHasValue = veNo;
    bool fIsParent = false;
    // Only a parent collects children; a child switch never has any.
    QList<ICommandLineItemPtr> fChildren;
    TParameterCommand fCommand;
    bool fWasOptionalValueUsed = true;
    TValidateEvent fValidate;
};
