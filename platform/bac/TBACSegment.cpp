#include "platform/bac/TBACSegment.h"

std::shared_ptr<IBACSegment3> TBACSegment::Create(const QString& pName)
{
    return std::make_shared<TBACSegment>(pName.trimmed().toUpper());
}
