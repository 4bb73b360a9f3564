#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The program's authentication service ("remitra") in a folder of the test: the system's PAM
// asks the password through the program's conversation and hands it to a script, which accepts
// exactly the given password for any account. While it lives, REMITRA_PAM_CONFDIR points the
// program (this process, or a child given Environment()) at the folder instead of /etc/pam.d.
class TPamServiceStandIn
{
public:
    TPamServiceStandIn(const QString& pFolder, const QString& pPassword)
        : fFolder(pFolder), fOldConfDir(qgetenv("REMITRA_PAM_CONFDIR"))
    {
        QDir().mkpath(fFolder);
        const QString script = fFolder + QStringLiteral("/check-password");
        Write(script, QStringLiteral("#!/bin/sh\n[ \"$(tr -d '\\000')\" = '%1' ]\n")
                          .arg(QString(pPassword).replace(u'\'', QStringLiteral("'\\''"))));
        // The module hands the password on standard input; the script is run by the shell, so it
        // needs no execute permission on a temporary folder that may forbid it.
        Write(fFolder + QStringLiteral("/remitra"),
              QStringLiteral("auth required pam_exec.so quiet expose_authtok /bin/sh %1\n"
                             "account required pam_permit.so\n")
                  .arg(script));
        qputenv("REMITRA_PAM_CONFDIR", QFile::encodeName(fFolder));
    }
    ~TPamServiceStandIn()
    {
        if (fOldConfDir.isNull())
            qunsetenv("REMITRA_PAM_CONFDIR");
        else
            qputenv("REMITRA_PAM_CONFDIR", fOldConfDir);
    }
    TPamServiceStandIn(const TPamServiceStandIn&) = delete;
    TPamServiceStandIn& operator=(const TPamServiceStandIn&) = delete;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("REMITRA_PAM_CONFDIR"), fFolder);
        return environment;
    }

private:
    static void Write(const QString& pPath, const QString& pText)
    {
        QFile file(pPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(pText.toUtf8());
    }

    QString fFolder;
    QByteArray fOldConfDir;
};
