#pragma once

#include "payments/records/TSingleton.h"

#include <QString>

#include <memory>

class TECCardInfo;

// Collects what a keyboard-wedge stripe reader types and recognises when the characters form the
// data of a German bank card. One parser serves the whole program (ECCardParser): the main
// window, the card dialog and the booking check share its buffer.
class TECCardOnTheFlyParser : public TSingleton<TECCardOnTheFlyParser>
{
public:
    explicit TECCardOnTheFlyParser(TInternalCreate pKey) : TSingleton(pKey) {}

    // Appends the character when reading, or when it can begin card data; true when appended.
    bool AppendBuffer(QChar pCharacter);
    // Appends one by one and stops with true as soon as the buffer holds card data.
    bool AppendBuffer(const QString& pCharacters);
    // True when the buffer of 20 or more characters ends with a carriage return and holds card
    // data; a buffer so ended without card data is emptied.
    bool IsEcData();
    bool IsReading() const { return !fTempData.isEmpty(); }
    QString RawData() const { return fTempData; }
    void ResetBuffer() { fTempData.clear(); }
    // The card record of the buffer when it holds card data, else none.
    std::unique_ptr<TECCardInfo> GetEcCardInfo();

private:
    QString fTempData;
};

inline TECCardOnTheFlyParser& ECCardParser()
{
    return *TECCardOnTheFlyParser::GetInstance();
}
