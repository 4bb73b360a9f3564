#pragma once

#include <QtGlobal>

#include <memory>

struct TDTAAccompanyingNote;

// Prints the accompanying note of a DTAUS file. The DTAUS component has no display and no print
// system of its own; the user interface installs the implementation at start-up. Without one,
// nothing is printed and the component logs that.
class IDTANotePrinter
{
public:
    virtual ~IDTANotePrinter() = default;

    // Prints pCopies copies; raises EPrinter when the print system refuses the job.
    virtual void Print(const TDTAAccompanyingNote& pNote, quint32 pCopies) = 0;

    // Installs the printer; an empty pointer removes it.
    static void SetService(std::shared_ptr<IDTANotePrinter> pService);
    static std::shared_ptr<IDTANotePrinter> Service();
};
