/*
 * Parses and evaluates the small expression language used in report texts. TParser turns
 * expression text into a tree of TNode by recursive descent and keeps only the first fault it
 * meets. TReportExpression owns that tree: Bind attaches each name to a data field or value
 * through a resolver and clears cached sums, and Evaluate walks the tree against a row context.
 * TReportText splits an object's text into literal pieces and bracketed expressions, then joins
 * their values. Bind must come before Evaluate, because an unbound name yields a null value and
 * SUM and COUNT walk the source chosen while binding.
 */
#include "platform/report/TReportExpression.h"

#include "platform/report/IReportDataSource.h"
#include "platform/report/TReportValue.h"

#include <QDate>
#include <QDateTime>

#include <optional>

enum TNodeKind : quint8
{
    nkLiteral,
    nkName,
    nkUnary,
    nkBinary,
    nkCall
};

// A parsed expression node. Children are held through unique_ptr, so each node belongs to exactly
// one parent and the root owns the whole tree.
struct TReportExpression::TNode
{
    TNodeKind Kind = nkLiteral;
    QVariant Literal;
    QString Name; // name, operator or function (upper case)
    std::vector<std::unique_ptr<TNode>> Children;
    // Filled by BindNode for nkName nodes. Bound tells whether the resolver accepted the name, and
    // Evaluate gives a null value for an unbound name.
    TReportReference Reference;
    bool Bound = false;
    // For SUM and COUNT, the source whose rows are walked. BindNode sets it to the band's source
    // or, for SUM over a field of another source, to that source.
    const IReportDataSource* AggregateSource = nullptr;
    // Sums are taken once per preparation: the rows do not change while a report is laid out.
    mutable std::optional<QVariant> Aggregate;
};

namespace
{
using TNode = TReportExpression::TNode;

struct TToken
{
    enum TKind : quint8
    {
        tkEnd,
        tkNumber,
        tkString,
        tkName,
        tkOperator,
        tkOpen,
        tkClose,
        tkSeparator
    } Kind = tkEnd;
    QString Text;
    // Index of the token's first character in the expression text; Fail adds one to it for the
    // position in fault messages.
    int Position = 0;
};

// Recursive-descent parser with one token of lookahead in fToken. Each level parses the tighter
// level first, so precedence from loosest to tightest is OR, AND, one comparison, + and -, * and
// /, unary NOT and -, then primaries.
class TParser
{
public:
    // Reads the first token at once, so fToken is valid before Parse starts.
    explicit TParser(const QString& pText) : fText(pText) { Advance(); }

    std::unique_ptr<TNode> Parse(QString& pError)
    {
        auto root = ParseOr();
        // Any token left after a complete expression is a fault. For example, "1 < 2 < 3" stops
        // after "1 < 2" because comparisons do not chain, and the second "<" is reported.
        if (fError.isEmpty() && fToken.Kind != TToken::tkEnd)
            Fail(QStringLiteral("unerwartetes \"%1\"").arg(fToken.Text));
        pError = fError;
        // The tree is returned only when no fault was met; otherwise the result is null and pError
        // holds the message.
        return fError.isEmpty() ? std::move(root) : nullptr;
    }

private:
    void Fail(const QString& pWhat)
    {
        // Only the first fault is kept, and later ones are dropped. The position is that of the
        // current token, counted from 1.
        if (fError.isEmpty())
            fError = QStringLiteral("Fehler im Ausdruck \"%1\" an Stelle %2: %3")
                         .arg(fText)
                         .arg(fToken.Position + 1)
                         .arg(pWhat);
    }

    void Advance()
    {
        while (fPos < fText.size() && fText[fPos].isSpace())
            ++fPos;
        fToken = TToken();
        fToken.Position = int(fPos);
        if (fPos >= fText.size())
            return;
        const QChar c = fText[fPos];
        // A number runs over digits and dots, so "1.2.3" is one token; ParsePrimary decides
        // whether it is valid.
        if (c.isDigit())
        {
            const qsizetype start = fPos;
            while (fPos < fText.size() && (fText[fPos].isDigit() || fText[fPos] == u'.'))
                ++fPos;
            fToken.Kind = TToken::tkNumber;
            fToken.Text = fText.mid(start, fPos - start);
        }
        else if (c.isLetter() || c == u'_')
        {
            // Names may hold dots, so a qualified name such as "Orders.Total" is one token and
            // goes whole to the resolver.
            const qsizetype start = fPos;
            while (fPos < fText.size() &&
                   (fText[fPos].isLetterOrNumber() || fText[fPos] == u'_' || fText[fPos] == u'.'))
                ++fPos;
            fToken.Kind = TToken::tkName;
            fToken.Text = fText.mid(start, fPos - start);
        }
        else if (c == u'\'' || c == u'"')
        {
            // A string ends at the next quote of the same kind and has no escapes: 'say "hi"'
            // works, but a single quote cannot appear inside single quotes.
            const qsizetype end = fText.indexOf(c, fPos + 1);
            if (end < 0)
            {
                // An unclosed string consumes the rest of the text, so the next token is tkEnd.
                fPos = fText.size();
                Fail(QStringLiteral("Zeichenkette ohne Ende"));
                return;
            }
            fToken.Kind = TToken::tkString;
            fToken.Text = fText.mid(fPos + 1, end - fPos - 1);
            fPos = end + 1;
        }
        else if (c == u'(' || c == u')')
        {
            fToken.Kind = c == u'(' ? TToken::tkOpen : TToken::tkClose;
            fToken.Text = c;
            ++fPos;
        }
        else if (c == u';' || c == u',')
        {
            fToken.Kind = TToken::tkSeparator;
            fToken.Text = c;
            ++fPos;
        }
        else
        {
            // Two-character operators are tried first so that "<=" is not read as "<" followed by
            // "=".
            static const QStringList operators{QStringLiteral("<>"), QStringLiteral("<="),
                                               QStringLiteral(">="), QStringLiteral("+"),
                                               QStringLiteral("-"),  QStringLiteral("*"),
                                               QStringLiteral("/"),  QStringLiteral("="),
                                               QStringLiteral("<"),  QStringLiteral(">")};
            for (const QString& op : operators)
            {
                if (QStringView(fText).mid(fPos).startsWith(op))
                {
                    fToken.Kind = TToken::tkOperator;
                    fToken.Text = op;
                    fPos += op.size();
                    return;
                }
            }
            // Any other character becomes a one-character token and a fault, and the parser stops
            // at its next fError check.
            fToken.Text = c;
            ++fPos;
            Fail(QStringLiteral("unbekanntes Zeichen \"%1\"").arg(c));
        }
    }

    // Keywords are plain name tokens compared case-insensitively, so AND, And and and act alike.
    bool IsWord(const char* pWord) const
    {
        return fToken.Kind == TToken::tkName &&
               fToken.Text.compare(QLatin1String(pWord), Qt::CaseInsensitive) == 0;
    }

    // Children are stored left then right, and Evaluate relies on that order.
    std::unique_ptr<TNode> Binary(const QString& pOperator, std::unique_ptr<TNode> pLeft,
                                  std::unique_ptr<TNode> pRight)
    {
        auto node = std::make_unique<TNode>();
        node->Kind = nkBinary;
        node->Name = pOperator;
        node->Children.push_back(std::move(pLeft));
        node->Children.push_back(std::move(pRight));
        return node;
    }

    // OR and AND loop, so "a or b or c" nests to the left as OR(OR(a, b), c).
    std::unique_ptr<TNode> ParseOr()
    {
        auto left = ParseAnd();
        while (fError.isEmpty() && IsWord("or"))
        {
            Advance();
            left = Binary(QStringLiteral("OR"), std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseAnd()
    {
        auto left = ParseComparison();
        while (fError.isEmpty() && IsWord("and"))
        {
            Advance();
            left = Binary(QStringLiteral("AND"), std::move(left), ParseComparison());
        }
        return left;
    }

    // At most one comparison is taken here; its result is not fed into another comparison.
    std::unique_ptr<TNode> ParseComparison()
    {
        auto left = ParseSum();
        static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<>"),
                                             QStringLiteral("<"),  QStringLiteral(">"),
                                             QStringLiteral("<="), QStringLiteral(">=")};
        if (fError.isEmpty() && fToken.Kind == TToken::tkOperator &&
            comparisons.contains(fToken.Text))
        {
            const QString op = fToken.Text;
            Advance();
            left = Binary(op, std::move(left), ParseSum());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseSum()
    {
        auto left = ParseProduct();
        while (fError.isEmpty() && fToken.Kind == TToken::tkOperator &&
               (fToken.Text == u'+' || fToken.Text == u'-'))
        {
            const QString op = fToken.Text;
            Advance();
            left = Binary(op, std::move(left), ParseProduct());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseProduct()
    {
        auto left = ParseUnary();
        while (fError.isEmpty() && fToken.Kind == TToken::tkOperator &&
               (fToken.Text == u'*' || fToken.Text == u'/'))
        {
            const QString op = fToken.Text;
            Advance();
            left = Binary(op, std::move(left), ParseUnary());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseUnary()
    {
        // Unary operators nest by recursion, so "not not a" and "- -5" parse. A leading - binds
        // tighter than *, so "-a * b" is (-a) * b.
        if (IsWord("not") || (fToken.Kind == TToken::tkOperator && fToken.Text == u'-'))
        {
            auto node = std::make_unique<TNode>();
            node->Kind = nkUnary;
            node->Name =
                fToken.Kind == TToken::tkOperator ? QStringLiteral("-") : QStringLiteral("NOT");
            Advance();
            node->Children.push_back(ParseUnary());
            return node;
        }
        return ParsePrimary();
    }

    std::unique_ptr<TNode> ParsePrimary()
    {
        auto node = std::make_unique<TNode>();
        switch (fToken.Kind)
        {
        case TToken::tkNumber: {
            bool ok = false;
            // A number with a dot becomes an exact Currency value rather than a double. A whole
            // number becomes qint64, and one too large for it fails with "ungültige Zahl".
            if (fToken.Text.contains(u'.'))
            {
                const auto money = Currency::ParseC(fToken.Text);
                ok = money.has_value();
                if (ok)
                    node->Literal = QVariant::fromValue(*money);
            }
            else
                node->Literal = fToken.Text.toLongLong(&ok);
            if (!ok)
                Fail(QStringLiteral("ungültige Zahl \"%1\"").arg(fToken.Text));
            Advance();
            return node;
        }
        case TToken::tkString:
            node->Literal = fToken.Text;
            Advance();
            return node;
        case TToken::tkName: {
            const QString name = fToken.Text;
            Advance();
            // A name followed by "(" is a call. Otherwise true and false become bool literals, and
            // anything else becomes a name to be bound later.
            if (fToken.Kind != TToken::tkOpen)
            {
                if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                {
                    node->Literal = name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                    return node;
                }
                node->Kind = nkName;
                node->Name = name;
                return node;
            }
            node->Kind = nkCall;
            // Function names are upper-cased, so the arity table and Evaluate match any spelling,
            // such as "iif" or "Iif".
            node->Name = name.toUpper();
            Advance();
            // Arguments are separated by ";" or ","; the loop stops at ")" or at the first fault,
            // including a fault inside an argument.
            while (fError.isEmpty() && fToken.Kind != TToken::tkClose)
            {
                node->Children.push_back(ParseOr());
                if (fToken.Kind == TToken::tkSeparator)
                    Advance();
                else if (fToken.Kind != TToken::tkClose)
                    Fail(QStringLiteral("\")\" erwartet"));
            }
            Advance();
            // Minimum and maximum argument counts. The tree is dropped on any fault, so Evaluate
            // only sees these six functions with these counts and can index Children without
            // checks.
            static const QHash<QString, std::pair<int, int>> arities{
                {QStringLiteral("SUM"), {1, 1}},   {QStringLiteral("COUNT"), {0, 0}},
                {QStringLiteral("IIF"), {3, 3}},   {QStringLiteral("UPPER"), {1, 1}},
                {QStringLiteral("LOWER"), {1, 1}}, {QStringLiteral("TRIM"), {1, 1}}};
            const auto arity = arities.constFind(node->Name);
            if (arity == arities.constEnd())
                Fail(QStringLiteral("unbekannte Funktion \"%1\"").arg(name));
            else if (int(node->Children.size()) < arity->first ||
                     int(node->Children.size()) > arity->second)
                Fail(QStringLiteral("falsche Anzahl Argumente für \"%1\"").arg(name));
            return node;
        }
        // A parenthesised expression yields its inner node directly; the node made above is
        // discarded.
        case TToken::tkOpen: {
            Advance();
            auto inner = ParseOr();
            if (fToken.Kind != TToken::tkClose)
                Fail(QStringLiteral("\")\" erwartet"));
            Advance();
            return inner;
        }
        // Reached by empty text or by text that ends after an operator, such as "1 +".
        case TToken::tkEnd:
            Fail(QStringLiteral("Ausdruck unvollständig"));
            return node;
        case TToken::tkOperator:
        case TToken::tkClose:
        case TToken::tkSeparator:
            Fail(QStringLiteral("unerwartetes \"%1\"").arg(fToken.Text));
            return node;
        }
        return node;
    }

    const QString& fText;
    qsizetype fPos = 0;
    TToken fToken;
    QString fError;
};

bool IsMoney(const QVariant& pValue)
{
    return pValue.metaType() == QMetaType::fromType<Currency>();
}

bool IsWhole(const QVariant& pValue)
{
    switch (pValue.typeId())
    {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Whole numbers join money through Currency::FromUnits; any value that is not money is read as
// qint64 first.
Currency AsMoney(const QVariant& pValue)
{
    return IsMoney(pValue) ? pValue.value<Currency>() : Currency::FromUnits(pValue.toLongLong());
}

// Chooses the result type from the operand types: joined text for + with a non-number, exact
// qint64 for two whole operands, exact Currency where money meets money or whole numbers, and
// double otherwise.
QVariant Arithmetic(const QString& pOperator, const QVariant& pLeft, const QVariant& pRight)
{
    // + with any operand that is not a number joins the texts of both, so "No. " + 5 gives text,
    // not a number.
    if (pOperator == u'+' && !ReportValueIsNumber(pLeft) && !ReportValueIsNumber(pRight))
        return ReportValueText(pLeft) + ReportValueText(pRight);
    if (pOperator == u'+' && (!ReportValueIsNumber(pLeft) || !ReportValueIsNumber(pRight)))
        return ReportValueText(pLeft) + ReportValueText(pRight);
    // Whole operands stay qint64 except under division. For example, 7 - 10 gives -3, while 7 / 2
    // goes on to the double path and gives 3.5.
    if (IsWhole(pLeft) && IsWhole(pRight) && pOperator != u'/')
    {
        const qint64 l = pLeft.toLongLong();
        const qint64 r = pRight.toLongLong();
        return pOperator == u'+' ? l + r : pOperator == u'-' ? l - r : l * r;
    }
    // Money stays exact under sums, differences and whole multiples.
    if ((IsMoney(pLeft) || IsWhole(pLeft)) && (IsMoney(pRight) || IsWhole(pRight)) &&
        pOperator != u'/' && !(pOperator == u'*' && IsMoney(pLeft) && IsMoney(pRight)))
    {
        // Money times a whole number keeps Currency in either order. Money times money is excluded
        // above and falls to double.
        if (pOperator == u'*')
            return QVariant::fromValue(IsMoney(pLeft) ? AsMoney(pLeft) * pRight.toLongLong()
                                                      : AsMoney(pRight) * pLeft.toLongLong());
        return QVariant::fromValue(pOperator == u'+' ? AsMoney(pLeft) + AsMoney(pRight)
                                                     : AsMoney(pLeft) - AsMoney(pRight));
    }
    const double l = IsMoney(pLeft) ? pLeft.value<Currency>().ToDouble() : pLeft.toDouble();
    const double r = IsMoney(pRight) ? pRight.value<Currency>().ToDouble() : pRight.toDouble();
    // Division by zero gives a null value rather than infinity.
    if (pOperator == u'/')
        return r == 0 ? QVariant() : QVariant(l / r);
    return pOperator == u'+' ? l + r : pOperator == u'-' ? l - r : l * r;
}

// Numbers compare by the sign of their difference, so money and whole numbers compare exactly.
// Anything else, including a number against text, compares as text, case-sensitively.
int Compare(const QVariant& pLeft, const QVariant& pRight)
{
    if (ReportValueIsNumber(pLeft) && ReportValueIsNumber(pRight))
    {
        const QVariant difference = Arithmetic(QStringLiteral("-"), pLeft, pRight);
        const double d = IsMoney(difference) ? double(difference.value<Currency>().Raw())
                                             : difference.toDouble();
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    return ReportValueText(pLeft).compare(ReportValueText(pRight));
}

// Declared ahead because Aggregate and Evaluate call each other.
QVariant Evaluate(const TNode& pNode, const TReportContext& pContext);

// Handles SUM and COUNT: walks every row of AggregateSource and caches the result in the node.
// Later evaluations, such as one per page, reuse that result until BindNode clears it.
QVariant Aggregate(const TNode& pNode, const TReportContext& pContext)
{
    if (pNode.Aggregate)
        return *pNode.Aggregate;
    const IReportDataSource* source = pNode.AggregateSource;
    // Without a source both give 0: COUNT sees 0 rows, and SUM returns its starting qint64 0.
    const int rows = source ? source->RowCount() : 0;
    QVariant result;
    if (pNode.Name == QLatin1String("COUNT"))
        result = qint64(rows);
    else
    {
        QVariant sum = qint64(0);
        // Each row is evaluated with the walked source as band source, so names of that source
        // read that row rather than its current row.
        TReportContext rowContext = pContext;
        rowContext.BandSource = source;
        for (int row = 0; row < rows; ++row)
        {
            rowContext.Row = row;
            const QVariant value = Evaluate(*pNode.Children[0], rowContext);
            // Values that are not numbers, such as empty fields or text, are skipped; rows of 2,
            // "x" and 3 sum to 5.
            if (ReportValueIsNumber(value))
                sum = Arithmetic(QStringLiteral("+"), sum, value);
        }
        result = sum;
    }
    pNode.Aggregate = result;
    return result;
}

QVariant Evaluate(const TNode& pNode, const TReportContext& pContext)
{
    switch (pNode.Kind)
    {
    case nkLiteral:
        return pNode.Literal;
    case nkName: {
        const TReportReference& ref = pNode.Reference;
        if (!pNode.Bound)
            return QVariant();
        if (ref.Source)
        {
            // A field of the band's own source reads the row being laid out. Fields of other
            // sources, or any field when no row is set, read that source's current row.
            const int row = ref.Source == pContext.BandSource && pContext.Row >= 0
                                ? pContext.Row
                                : ref.Source->CurrentRow();
            // A row outside the source, such as the current row of an empty source, gives a null
            // value.
            return row >= 0 && row < ref.Source->RowCount() ? ref.Source->Value(row, ref.Field)
                                                            : QVariant();
        }
        // Names not bound to a source are computed by the callback the resolver supplied, if there
        // is one.
        return ref.Value ? ref.Value(pContext) : QVariant();
    }
    case nkUnary: {
        const QVariant value = Evaluate(*pNode.Children[0], pContext);
        if (pNode.Name == QLatin1String("NOT"))
            return !ReportValueTruth(value);
        // Unary minus is computed as 0 - value, so whole numbers and money keep their type.
        return Arithmetic(QStringLiteral("-"), qint64(0), value);
    }
    case nkBinary: {
        const QVariant left = Evaluate(*pNode.Children[0], pContext);
        // AND and OR short-circuit: the right side is not evaluated once the left side decides,
        // and the result is always bool.
        if (pNode.Name == QLatin1String("AND") && !ReportValueTruth(left))
            return false;
        if (pNode.Name == QLatin1String("OR") && ReportValueTruth(left))
            return true;
        const QVariant right = Evaluate(*pNode.Children[1], pContext);
        if (pNode.Name == QLatin1String("AND") || pNode.Name == QLatin1String("OR"))
            return ReportValueTruth(right);
        const QString& op = pNode.Name;
        if (op == u'+' || op == u'-' || op == u'*' || op == u'/')
            return Arithmetic(op, left, right);
        const int order = Compare(left, right);
        if (op == u'=')
            return order == 0;
        if (op == QLatin1String("<>"))
            return order != 0;
        if (op == u'<')
            return order < 0;
        if (op == u'>')
            return order > 0;
        if (op == QLatin1String("<="))
            return order <= 0;
        return order >= 0;
    }
    case nkCall:
        if (pNode.Name == QLatin1String("SUM") || pNode.Name == QLatin1String("COUNT"))
            return Aggregate(pNode, pContext);
        // IIF evaluates only the branch it chooses.
        if (pNode.Name == QLatin1String("IIF"))
            return ReportValueTruth(Evaluate(*pNode.Children[0], pContext))
                       ? Evaluate(*pNode.Children[1], pContext)
                       : Evaluate(*pNode.Children[2], pContext);
        {
            // The remaining functions are UPPER, LOWER and TRIM, since the parser rejects any
            // other name; the final return therefore handles TRIM.
            const QString text = ReportValueText(Evaluate(*pNode.Children[0], pContext));
            if (pNode.Name == QLatin1String("UPPER"))
                return text.toUpper();
            if (pNode.Name == QLatin1String("LOWER"))
                return text.toLower();
            return text.trimmed();
        }
    }
    return QVariant();
}

// Binds names recursively and prepares SUM and COUNT. Names the resolver rejects are appended to
// pUnknown, once per occurrence.
void BindNode(TNode& pNode, const TReportResolver& pResolver, const IReportDataSource* pBandSource,
              QStringList& pUnknown)
{
    if (pNode.Kind == nkName)
    {
        // The reference is cleared first, so a failed rebind cannot keep a field from an earlier
        // binding.
        pNode.Reference = TReportReference();
        pNode.Bound = pResolver(pNode.Name, pNode.Reference);
        if (!pNode.Bound)
            pUnknown << pNode.Name;
    }
    if (pNode.Kind == nkCall)
    {
        // Clearing the cache makes the next Evaluate compute the sum again against the new
        // binding.
        pNode.Aggregate.reset();
        pNode.AggregateSource = pBandSource;
        // A sum over a field of another source walks that source.
        if (pNode.Name == QLatin1String("SUM") && pNode.Children[0]->Kind == nkName)
        {
            TReportReference ref;
            if (pResolver(pNode.Children[0]->Name, ref) && ref.Source)
                pNode.AggregateSource = ref.Source;
        }
    }
    // Children of a call are bound with the call's source. Inside SUM over another source, a name
    // of that source then matches the BandSource that Aggregate sets, and reads each walked row.
    for (auto& child : pNode.Children)
        BindNode(*child, pResolver,
                 pNode.Kind == nkCall && pNode.AggregateSource ? pNode.AggregateSource
                                                               : pBandSource,
                 pUnknown);
}
} // namespace

// Parses once, at construction. When the text has a fault, fRoot stays null, fError holds the
// message, and Evaluate gives a null value.
TReportExpression::TReportExpression(const QString& pText) : fText(pText)
{
    TParser parser(fText);
    fRoot = parser.Parse(fError);
}

TReportExpression::~TReportExpression() = default;
TReportExpression::TReportExpression(TReportExpression&&) noexcept = default;
TReportExpression& TReportExpression::operator=(TReportExpression&&) noexcept = default;

// Returns the names the resolver rejected; an expression without a tree binds nothing and returns
// an empty list.
QStringList TReportExpression::Bind(const TReportResolver& pResolver,
                                    const IReportDataSource* pBandSource)
{
    QStringList unknown;
    if (fRoot)
        BindNode(*fRoot, pResolver, pBandSource, unknown);
    return unknown;
}

QVariant TReportExpression::Evaluate(const TReportContext& pContext) const
{
    return fRoot ? ::Evaluate(*fRoot, pContext) : QVariant();
}

// Splits a text into literal pieces and [expression] parts, with "[[" standing for a literal "[".
// For example, "Page [Page] of [[n]" gives literals "Page " and " of [n]" and one expression
// "Page". fLiterals always has one more entry than fExpressions.
TReportText::TReportText(const QString& pText)
{
    QString literal;
    qsizetype pos = 0;
    while (pos < pText.size())
    {
        const QChar c = pText[pos];
        if (c == u'[' && pos + 1 < pText.size() && pText[pos + 1] == u'[')
        {
            literal += u'[';
            pos += 2;
            continue;
        }
        if (c != u'[')
        {
            literal += c;
            ++pos;
            continue;
        }
        // Quoted strings may hold "]".
        qsizetype end = pos + 1;
        QChar quote;
        for (; end < pText.size(); ++end)
        {
            const QChar e = pText[end];
            if (!quote.isNull())
            {
                if (e == quote)
                    quote = QChar();
            }
            else if (e == u'\'' || e == u'"')
                quote = e;
            else if (e == u']')
                break;
        }
        // A "[" without a closing "]" keeps the rest of the text, bracket included, as literal
        // text.
        if (end >= pText.size())
        {
            literal += pText.mid(pos);
            break;
        }
        fLiterals << literal;
        literal.clear();
        // The bracket's inner text is trimmed and parsed at once. "[]" becomes an expression with
        // a fault that Errors reports.
        fExpressions.emplace_back(pText.mid(pos + 1, end - pos - 1).trimmed());
        pos = end + 1;
    }
    fLiterals << literal;
}

QStringList TReportText::Errors() const
{
    QStringList errors;
    for (const TReportExpression& expression : fExpressions)
        if (!expression.Error().isEmpty())
            errors << expression.Error();
    return errors;
}

// Binds every expression with the same resolver and band source, and collects all rejected names.
QStringList TReportText::Bind(const TReportResolver& pResolver,
                              const IReportDataSource* pBandSource)
{
    QStringList unknown;
    for (TReportExpression& expression : fExpressions)
        unknown << expression.Bind(pResolver, pBandSource);
    return unknown;
}

QString TReportText::Evaluate(const TReportContext& pContext, const QString& pFormat) const
{
    // A text without expressions returns its single literal as it stands.
    if (fExpressions.empty())
        return fLiterals.value(0);
    QString result = fLiterals[0];
    for (size_t i = 0; i < fExpressions.size(); ++i)
    {
        // Each value is formatted with pFormat and placed between the literals around it.
        result += ReportValueText(fExpressions[i].Evaluate(pContext), pFormat);
        result += fLiterals[qsizetype(i) + 1];
    }
    return result;
}

QVariant TReportText::Value(const TReportContext& pContext) const
{
    // A text made of one expression with no literal around it returns that expression's value with
    // its own type. Anything else returns the joined text without a format.
    if (fExpressions.size() == 1 && fLiterals.join(QString()).isEmpty())
        return fExpressions[0].Evaluate(pContext);
    return Evaluate(pContext, QString());
}
