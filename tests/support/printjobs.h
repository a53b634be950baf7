#pragma once
// Print jobs as the print server records them (IPP Get-Job-Attributes, read back from the
// server), and the user's saved defaults of a queue, set with CUPS's own lpoptions tool.
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cups/cups.h>

namespace vimago::test {

// The attributes of the queue's newest job with this title (name to value, as ipptool shows
// them); empty when the server has none.
inline QMap<QString, QString> jobAttributes(const QString& queue, const QString& title)
{
    QMap<QString, QString> attributes;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].title && QString::fromUtf8(jobs[i].title) == title)
            id = std::max(id, jobs[i].id);
    }
    cupsFreeJobs(count, jobs);
    if (id == 0) return attributes;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/jobs/%d", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a)) continue;
        char value[2048];
        ippAttributeString(a, value, sizeof value);
        attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
    }
    ippDelete(response);
    return attributes;
}

// Saved defaults of a queue while the object lives ("MediaType=Photo"), set as a user sets them:
// `lpoptions -p QUEUE -o ...`. They go to the lpoptions file of the test print server's clients
// (CUPS_SERVERROOT), which every client reads; lpoptions writes the user's ~/.cups/lpoptions,
// here in a folder of the test's own, and the test moves it there.
// The file is the server's, shared by the test programs that run at once: a lock beside it
// keeps one test's defaults from another's until it is done with them.
class SavedPrinterDefaults {
public:
    SavedPrinterDefaults(const QString& queue, const QStringList& options)
        : m_file(QDir(qEnvironmentVariable("CUPS_SERVERROOT")).filePath(QStringLiteral("lpoptions")))
    {
        m_lock = ::open(QFile::encodeName(m_file + QStringLiteral(".lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(m_lock, 0) << "no lock beside " << m_file.toStdString();
        if (m_lock >= 0)
            while (::flock(m_lock, LOCK_EX) != 0 && errno == EINTR) {
            }
        QStringList args{QStringLiteral("-p"), queue};
        for (const QString& o : options) args << QStringLiteral("-o") << o;
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("lpoptions"), args);
        EXPECT_TRUE(tool.waitForFinished(60000) && tool.exitCode() == 0)
            << tool.readAllStandardError().toStdString();
        const QString own = QDir(m_home.path()).filePath(QStringLiteral(".cups/lpoptions"));
        if (QFile::exists(own)) {
            QFile::remove(m_file);
            EXPECT_TRUE(QFile::copy(own, m_file));
        }
        EXPECT_TRUE(readFile(m_file).contains(options.value(0).toUtf8()))
            << "lpoptions wrote no " << m_file.toStdString();
    }
    ~SavedPrinterDefaults()
    {
        QFile::remove(m_file);
        if (m_lock >= 0)
            ::close(m_lock);  // the lock goes with it
    }
    SavedPrinterDefaults(const SavedPrinterDefaults&) = delete;
    SavedPrinterDefaults& operator=(const SavedPrinterDefaults&) = delete;

private:
    QTemporaryDir m_home;
    QString m_file;
    int m_lock = -1;
};

}  // namespace vimago::test
