#pragma once

#include <QString>

class QWidget;

// The program's help: HTML pages in a help folder, opened in the user's browser. A help context
// id names the page "<id>.html" and a keyword the page "<keyword>.html"; when the page is
// missing, the help's index page opens instead. Widgets carry their context id and keyword as
// the dynamic properties "HelpContext" and "HelpKeyword".
class THelp
{
public:
    THelp() = delete;

    // The index page; a relative name is looked up beside the program and in its data folder.
    static QString HelpFile();
    static void SetHelpFile(const QString& pFileName);
    // "There is no help file set for this project" when none is set or it is missing.
    static QString RequiredHelpFile();

    static void SetHelpContext(QWidget* pWidget, int pContext);
    static int HelpContext(const QWidget* pWidget);
    static void SetHelpKeyword(QWidget* pWidget, const QString& pKeyword);
    static QString HelpKeyword(const QWidget* pWidget);

    // The page for a context above 0, else for a keyword, else the index; the page is opened.
    // Returns the page's path.
    static QString ShowHelpTopic(int pContext, const QString& pKeyword);
    static QString ShowHelpContext(int pContext);
    static QString ShowContents();

    // The online help on the maker's web site, and opening a web address in the browser.
    static QString OnlineHelpUrl();
    static void OpenUrl(const QString& pUrl);
};
