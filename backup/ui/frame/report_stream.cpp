#include "backup/ui/frame/report_stream.h"

#include <cstring>

#include "platform/dos/dos_files.h"

ReportStream::~ReportStream()
{
    close();
}

bool ReportStream::open(const std::string& dosPath)
{
    close();
    handle_ = dos::sopen(dosPath, dos::oWrOnly | dos::oCreat | dos::oTrunc | dos::oBinary, dos::shDenyWR);
    return handle_ >= 0;
}

void ReportStream::close()
{
    if (handle_ >= 0)
        dos::close(handle_);
    handle_ = -1;
}

void ReportStream::put(const char* text)
{
    if (handle_ < 0 || text == nullptr)
        return;
    dos::write(handle_, text, static_cast<uint32_t>(std::strlen(text)));
}
