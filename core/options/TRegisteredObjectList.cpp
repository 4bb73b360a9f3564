/*
 * Registering takes a snapshot of the object as XML text through TQuorGlobalOptions. Resetting
 * reads each snapshot back into its object, in registration order.
 */
#include "core/options/TRegisteredObjectList.h"

#include "core/options/TQuorGlobalOptions.h"

void TRegisteredObjectList::Add(const QString& pIdentifier, QObject* pObject)
{
    fList.append({pIdentifier, pObject, TQuorGlobalOptions::WriteObjectToXMLString(pObject)});
}

void TRegisteredObjectList::ResetToDefaultValues() const
{
    // When one object is registered twice, both snapshots are read back in turn, so the later one
    // decides the result.
    for (const TRegisteredObjectValue& entry : fList)
        TQuorGlobalOptions::ReadObjectFromXMLString(entry.ObjectRef, entry.DefaultValue);
}
