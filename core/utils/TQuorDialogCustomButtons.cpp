/*
 * Keeps the custom buttons of a task dialog in an ordered QList. Assign numbers the buttons by
 * position from mrFirstCustomButton, while the Add overloads append with whatever answer the
 * caller gives, unchecked against answers already present.
 */
#include "core/utils/TQuorDialogCustomButtons.h"

#include <algorithm>

TQuorDialogCustomButton TQuorDialogCustomButton::Create(const QString& pCaption,
                                                        const QString& pHint, TModalResult pResult)
{
    TQuorDialogCustomButton button;
    button.Assign(pCaption, pHint, pResult);
    return button;
}

void TQuorDialogCustomButton::Assign(const QString& pCaption, const QString& pHint,
                                     TModalResult pResult)
{
    Caption = pCaption;
    Hint = pHint;
    ModalResult = pResult;
}

TQuorDialogCustomButtons::TQuorDialogCustomButtons(const QStringList& pCaptions,
                                                   const QStringList& pHints)
{
    Assign(pCaptions, pHints);
}

TQuorDialogCustomButtons::TQuorDialogCustomButtons(const QList<TQuorDialogCustomButton>& pButtons)
    : fList(pButtons)
{}

void TQuorDialogCustomButtons::Assign(const QStringList& pCaptions, const QStringList& pHints)
{
    fList.clear();
    // The captions set the count; extra hints are dropped and missing ones are empty. The captions
    // Save and Discard with the single hint Keeps changes give 100 with that hint and 101 with an
    // empty hint.
    for (int i = 0; i < pCaptions.size(); ++i)
        fList.append(TQuorDialogCustomButton::Create(pCaptions.at(i),
                                                     i < pHints.size() ? pHints.at(i) : QString(),
                                                     mrFirstCustomButton + i));
}

void TQuorDialogCustomButtons::GetCaptions(QStringList& pCaptions) const
{
    // The output list is cleared first, so its entries follow fList exactly and in order.
    pCaptions.clear();
    for (const TQuorDialogCustomButton& button : fList)
        pCaptions.append(button.Caption);
}

void TQuorDialogCustomButtons::GetHints(QStringList& pHints) const
{
    pHints.clear();
    for (const TQuorDialogCustomButton& button : fList)
        pHints.append(button.Hint);
}

void TQuorDialogCustomButtons::Add(const QString& pCaption, const QString& pHint,
                                   TModalResult pModalResult)
{
    fList.append(TQuorDialogCustomButton::Create(pCaption, pHint, pModalResult));
}

void TQuorDialogCustomButtons::Add(const QString& pCaption, TModalResult pModalResult)
{
    // Buttons added this way have empty hints, so they keep AllHintsEmpty true.
    Add(pCaption, QString(), pModalResult);
}

void TQuorDialogCustomButtons::Add(const TQuorDialogCustomButton& pCustomButton)
{
    fList.append(pCustomButton);
}

bool TQuorDialogCustomButtons::AllHintsEmpty() const
{
    // An empty list gives true, as std::all_of does over an empty range.
    return std::all_of(fList.cbegin(), fList.cend(), [](const TQuorDialogCustomButton& pButton) {
        return pButton.Hint.isEmpty();
    });
}
