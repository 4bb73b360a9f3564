#pragma once

#include "core/utils/IQUORSerializable.h"

#include <QObject>

// Base of objects that are written through their published properties by default but may
// override the two operations for a format of their own.
class TQUORSerializableObject : public QObject, public IQUORSerializable
{
    Q_OBJECT

public:
    explicit TQUORSerializableObject(QObject* pParent = nullptr);

    void WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                         const QString& pPrefix) override;
    bool ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                        const QString& pPrefix) override;
};
