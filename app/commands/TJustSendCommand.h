/*
 * Carries the path of one just-send command; the command is complete only when the base check
 * passes and the path is non-empty.
 */
#pragma once

#include "app/commands/TBaseCommand.h"

// Sends an existing SEPA file unchanged through online banking.
class IJustSendCommand : public virtual IBaseCommand
{
public:
    virtual QString GetFilePath() const = 0;
    virtual void SetFilePath(const QString& pFilePath) = 0;
};
using IJustSendCommandPtr = std::shared_ptr<IJustSendCommand>;

class TJustSendCommand : public TBaseCommand, public IJustSendCommand
{
public:
    TJustSendCommand() : TBaseCommand(ctJustSend) {}

    bool IsComplete() const override { return TBaseCommand::IsComplete() && !fFilePath.isEmpty(); }
    QString GetFilePath() const override { return fFilePath; }
    void SetFilePath(const QString& pFilePath) override { fFilePath = pFilePath; }

private:
    QString fFilePath;
};
