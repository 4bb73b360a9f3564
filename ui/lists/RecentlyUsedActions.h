#pragma once

#include "ui/lists/TRecentlyUsedPathAction.h"

class IRecentlyUsedStrings;
class QMenu;
class QWidget;

// The windows side of the most-recently-used lists (the lists themselves are logic and know no
// actions).

// Replaces the items of an action client (a menu, tool bar or menu bar) with one
// TRecentlyUsedPathAction per entry of the list, in the list's order; the actions belong to the
// client. Filling it again leaves one item per entry; the former actions are freed once the event
// loop runs again, so a handler of one of them may refill the client.
void FillActionClient(const IRecentlyUsedStrings& pList, QWidget& pActionClient,
                      const TRecentlyUsedPathEvent& pOnClick);
// Not made for menu items of their own: raises ENotImplemented, as a menu takes its entries
// through FillActionClient.
void FillMenuItem(const IRecentlyUsedStrings& pList, QMenu& pMenuItem,
                  const TRecentlyUsedPathEvent& pOnClick);
