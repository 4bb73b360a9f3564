#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class IBankData;
class TBankDirectory;

// Turns the bank XML into the bank directory's in-memory list away from the user-interface
// thread. It never touches the banking component: the XML was fetched before the thread started.
class TBankDataLoaderThread : public QThread
{
    Q_OBJECT

public:
    explicit TBankDataLoaderThread(QObject* pParent = nullptr);
    ~TBankDataLoaderThread() override;

    std::shared_ptr<IBankData> BankData() const { return fBankData; }
    void SetBankData(std::shared_ptr<IBankData> pBankData) { fBankData = std::move(pBankData); }
    QString XML() const { return fXML; }
    void SetXML(const QString& pXML) { fXML = pXML; }
    // The directory to make the list from instead of the XML, when the component has one.
    void SetDirectory(std::shared_ptr<const TBankDirectory> pDirectory)
    {
        fDirectory = std::move(pDirectory);
    }

    // True once the bank list is made. Everything the thread wrote before is visible to the
    // thread that reads true here.
    bool WorkDone() const { return fWorkDone.load(std::memory_order_acquire); }

protected:
    void run() override;

private:
    std::shared_ptr<IBankData> fBankData;
    QString fXML;
    std::shared_ptr<const TBankDirectory> fDirectory;
    std::atomic<bool> fWorkDone{false};
};
