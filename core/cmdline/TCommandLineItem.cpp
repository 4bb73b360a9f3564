/*
 * The constructor stores a switch's registration. Reset clears only what a walk found and leaves
 * the registration as it was.
 */
#include "core/cmdline/TCommandLineItem.h"

TCommandLineItem::TCommandLineItem(const TTimeMoments& pTimeMoments,
                                   const TValidateEvent& pValidate,
                                   const TParameterCommand& pCommand, bool pIsParent,
                                   TValueExpected pHasValue, const QString& pParameter)
    : fTimeMoments(pTimeMoments), fParameter(pParameter), fHasValue(pHasValue),
      fIsParent(pIsParent), fCommand(pCommand), fValidate(pValidate)
{}

void TCommandLineItem::Reset()
{
    fValue.clear();
    fPosition = -1;
    // The flag goes back to true, the same value a new item starts with.
    fWasOptionalValueUsed = true;
}
