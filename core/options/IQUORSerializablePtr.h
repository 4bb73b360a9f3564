#pragma once

#include "core/utils/IQUORSerializable.h"

#include <QMetaType>

#include <memory>

// Published properties that hold a self-serialising object are declared with this type; the
// object serialization hands such a property's section to the object itself.
using IQUORSerializablePtr = std::shared_ptr<IQUORSerializable>;
Q_DECLARE_METATYPE(IQUORSerializablePtr)
