#pragma once

#include "core/rtl/Currency.h"
#include "core/rtl/DateTime.h"
#include "payments/records/IBaseData.h"

#include <QHash>
#include <QString>

#include <memory>

class ICountryData;

// Countries by their two-letter ISO code (exact, case-sensitive key).
using TCountryTable = QHash<QString, std::shared_ptr<ICountryData>>;

// The base of every payment record, and the field rules of the whole payment model.
//
// A record keeps the faults found in its content; it never raises for bad content. The class
// operations check, repair and convert single field values without an instance: validators answer
// whether a text is usable as it stands, normalisers repair what their rules allow and say whether
// the result is usable, converters raise EConvertError when it is not. Dates are serial dates
// (days since 1899-12-30); -1.0 means "not set".
class TBaseData : public virtual IBaseData
{
public:
    TBaseData();
    ~TBaseData() override = default;

    TErrors GetErrors() const override { return fErrors; }
    bool GetHasErrors() const override { return !fErrors.IsEmpty(); }
    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    // Back to the defaults; a reset record reports exactly [deEmpty].
    virtual void Reset();

    // Validators: whether the text is usable as it stands. The character-class rules match the
    // whole text; a trailing line break is never accepted.
    static bool IsValidAmount(Currency pAmount);
    static bool IsValidBIC(const QString& pText);
    static bool IsValidBLZ(const QString& pText);
    // Form and real check digits (ISO 7064 mod 97-10 without the business code): banks reject an
    // identifier whose check digits are wrong.
    static bool IsValidCreditorID(const QString& pText);
    static bool IsValidDTAText(const QString& pText);
    static bool IsValidEndToEndId(const QString& pText);
    static bool IsValidPaymentInformationID(const QString& pText);
    // Confirmed by the bank directory; an empty text is never valid.
    static bool IsValidIBAN(const QString& pText);
    static bool IsGermanIBAN(const QString& pText);
    static bool IsForeignIBAN(const QString& pText);
    static bool IsValidKTO(const QString& pText);
    static bool IsValidMandateReference(const QString& pText);
    static bool IsValidPAN(const QString& pText);
    static bool IsValidName(const QString& pText);
    static bool LooksLikeIBAN(const QString& pText);
    static bool HasValidSlashes(const QString& pText);

    // Normalisers: repair as far as the rules allow; true when pResult is usable.
    static bool NormalizeAmount(const QString& pText, Currency& pResult);
    static bool NormalizeAmount(Currency pAmount, Currency& pResult);
    static bool NormalizeBIC(const QString& pText, QString& pResult);
    static bool NormalizeBLZ(const QString& pText, QString& pResult);
    static bool NormalizeCreditorID(const QString& pText, QString& pResult);
    static bool NormalizeDate(const QString& pText, TDateTime& pResult);
    static bool NormalizeDTAText(const QString& pText, QString& pResult);
    static bool NormalizeEndToEndId(const QString& pText, QString& pResult);
    static bool NormalizePaymentInformationID(const QString& pText, QString& pResult);
    static bool NormalizeIBAN(const QString& pText, QString& pResult);
    static bool NormalizeKTO(const QString& pText, QString& pResult);
    static bool NormalizeMandateReference(const QString& pText, QString& pResult);
    static bool NormalizePAN(const QString& pText, QString& pResult);
    static bool NormalizeText(const QString& pText, int pMaxLength, QString& pResult);

    // Query forms: the normaliser's answer without its result.
    static bool CanNormalizeAmount(const QString& pText);
    static bool CanNormalizeAmount(Currency pAmount);
    static bool CanNormalizeBIC(const QString& pText);
    static bool CanNormalizeBLZ(const QString& pText);
    static bool CanNormalizeCreditorID(const QString& pText);
    static bool CanNormalizeDate(const QString& pText);
    static bool CanNormalizeDTAText(const QString& pText);
    static bool CanNormalizeEndToEndId(const QString& pText);
    static bool CanNormalizeIBAN(const QString& pText);
    static bool CanNormalizeKTO(const QString& pText);
    static bool CanNormalizeMandateReference(const QString& pText);
    static bool CanNormalizePAN(const QString& pText);
    // A SEPA name: at most 70 characters.
    static bool CanNormalizeText(const QString& pText);
    // A SEPA purpose: at most 140 characters.
    static bool CanNormalizeText140(const QString& pText);
    static bool CanNormalizeText(const QString& pText, int pMaxLength);

    // Result forms: the normaliser's result, usable or not.
    static QString NormalizedDTAText(const QString& pText);
    static QString NormalizedEndToEndId(const QString& pText);
    static QString NormalizedPaymentInformationID(const QString& pText);
    static QString NormalizedText(const QString& pText);
    static QString NormalizedText140(const QString& pText);
    static QString NormalizedText(const QString& pText, int pMaxLength);

    // Converters: the normaliser's result, or EConvertError naming the input.
    static Currency ConvertAmount(const QString& pText);
    static Currency ConvertAmount(Currency pAmount);
    static QString ConvertBIC(const QString& pText);
    static QString ConvertBLZ(const QString& pText);
    static QString ConvertCreditorID(const QString& pText);
    static TDateTime ConvertDate(const QString& pText);
    static QString ConvertEndToEndId(const QString& pText);
    static QString ConvertIBAN(const QString& pText);
    static QString ConvertKTO(const QString& pText);
    static QString ConvertMandateReference(const QString& pText);
    static QString ConvertPAN(const QString& pText);

    // German umlauts and sharp s spelled out (in capitals inside an upper-case word), the DTA-only
    // signs & * $ % replaced by SEPA ones, and other letters brought to their Latin base letter.
    static QString Transliterate(const QString& pText);
    // No "//", and no "/" at either end.
    static QString FixSlashes(const QString& pText);
    // Unusable input cut to its field width and, when it fills the width, ended with "!", so that
    // it can be stored and shown but never passes a validator.
    static QString CrippleValue(const QString& pText, int pWidth);

    // The country table, created on first use and shared until DestroyCountries.
    static std::shared_ptr<const TCountryTable> BuildCountryTable();
    static void DestroyCountries();

protected:
    void AddError(TError pError) { fErrors.Include(pError); }
    void AddErrors(const TErrors& pErrors) { fErrors += pErrors; }
    void RemoveError(TError pError) { fErrors.Exclude(pError); }
    void RemoveErrors(const TErrors& pErrors) { fErrors -= pErrors; }
    // Empties the set (a cleared record has no faults, not [deEmpty]).
    void ClearErrors() { fErrors.Clear(); }

    TErrors fErrors;
};
