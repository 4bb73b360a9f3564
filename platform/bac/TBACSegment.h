#pragma once

#include "platform/bac/IBACSegment3.h"

#include <memory>

// The banking layer's segment object, made for one business transaction.
class TBACSegment : public IBACSegment3
{
public:
    explicit TBACSegment(const QString& pName) : fName(pName) {}
    static std::shared_ptr<IBACSegment3> Create(const QString& pName);

    QString Name() const override { return fName; }

private:
    QString fName;
};
