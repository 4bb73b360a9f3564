#pragma once

#include "ui/lists/TListViewExport.h"

// Puts the text of a list on the clipboard.
class TListViewCopy : public TListViewExport
{
    Q_OBJECT

public:
    using TListViewExport::TListViewExport;

    void ExecuteTarget(QTreeWidget* pTarget) override;
};
