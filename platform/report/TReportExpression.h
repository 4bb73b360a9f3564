#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class IReportDataSource;

// What an expression is evaluated against: the row of the band that prints it and the page.
struct TReportContext
{
    const IReportDataSource* BandSource = nullptr;
    int Row = -1; // row of BandSource; -1 outside a data band
    int Line = 0; // 1-based number of the row within its band
    int Page = 1;
    int TotalPages = 1;
};

// A name an expression refers to, bound once when the report is prepared: a field of a data
// source, or a value the report supplies (page number, date, variables).
struct TReportReference
{
    const IReportDataSource* Source = nullptr; // a field when set
    int Field = -1;
    std::function<QVariant(const TReportContext&)> Value; // otherwise
};

// Turns a name ("Field", "Source.Field", "Page") into a reference; false when unknown.
using TReportResolver = std::function<bool(const QString& pName, TReportReference& pReference)>;

// One parsed expression of a text object, between "[" and "]": literals ('text', 12.5), names,
// the operators + - * / = <> < > <= >= and, or, not, and the functions SUM(expression) and
// COUNT() over the band's data source, IIF(condition; then; else) and UPPER, LOWER, TRIM.
class TReportExpression
{
public:
    // Parses pText; on a fault Error() says what and where, and the expression gives nothing.
    explicit TReportExpression(const QString& pText);
    ~TReportExpression();
    TReportExpression(TReportExpression&&) noexcept;
    TReportExpression& operator=(TReportExpression&&) noexcept;

    const QString& Text() const { return fText; }
    const QString& Error() const { return fError; }
    // Binds every name; the names that could not be bound are listed.
    QStringList Bind(const TReportResolver& pResolver, const IReportDataSource* pBandSource);
    QVariant Evaluate(const TReportContext& pContext) const;

    struct TNode;

private:
    QString fText;
    QString fError;
    std::unique_ptr<TNode> fRoot;
};

// A text with embedded expressions, "Summe: [SUM(Betrag)]": the literal pieces and the
// expressions in order. "[[" stands for a literal "[".
class TReportText
{
public:
    TReportText() = default;
    explicit TReportText(const QString& pText);

    bool IsLiteral() const { return fExpressions.empty(); }
    // Parse faults of the expressions.
    QStringList Errors() const;
    QStringList Bind(const TReportResolver& pResolver, const IReportDataSource* pBandSource);
    // Each expression's value goes through pFormat.
    QString Evaluate(const TReportContext& pContext, const QString& pFormat) const;
    // The value itself when the text is one expression and nothing else (a check box's
    // condition), else the text.
    QVariant Value(const TReportContext& pContext) const;

private:
    QStringList fLiterals; // one more than expressions
    std::vector<TReportExpression> fExpressions;
};
