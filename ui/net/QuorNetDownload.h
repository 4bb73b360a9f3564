#pragma once

#include <QString>

#include <functional>

// Fetching over HTTP and HTTPS: the bank-data update saves a file, the update check reads a short
// text. Both identify themselves with the application title as user agent, take the proxy from
// the environment (http_proxy, https_proxy, no_proxy) and ask the user once for the proxy's
// credentials when the proxy answers 407. They keep no state and run on any thread; the question
// is asked on the user-interface thread while the caller waits.

// Saves the content at pAddress into pTargetFile. True only for a complete answer with a success
// status: an error page, a connection cut before the announced length or a failed write answer
// false and leave an existing pTargetFile untouched, since the content is written to a temporary
// file that replaces the target only once complete. An address that cannot be reached twice in a
// row is put on the clipboard (on the user-interface thread) and raises EInternetException.
bool DownloadToFile(const QString& pAddress, const QString& pTargetFile);

// The content at pAddress as text (Windows-1252, cut at a zero byte); empty on any failure, an
// error status among them. With pNoCache the request asks every cache to go to the server. Reading
// stops once the text has grown beyond pMaxChars characters (0: no limit), so the text can be up
// to one block longer than the limit.
void HttpGet(const QString& pAddress, bool pNoCache, int pMaxChars, QString& pText);

// Asks for the proxy's user name and password; false when the user declines. Called on the
// user-interface thread.
using TProxyCredentialsQuestion =
    std::function<bool(const QString& pProxy, QString& pUser, QString& pPassword)>;
// Replaces the question (tests answer it themselves); an empty function restores the dialog.
void SetProxyCredentialsQuestion(TProxyCredentialsQuestion pQuestion);
