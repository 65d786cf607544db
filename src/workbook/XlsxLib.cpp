#include "workbook/XlsxLib.h"

#include <dlfcn.h>

namespace XlsxLib {
namespace {

struct Loaded {
    Api api;
    bool ok = false;
    QString error;
};

Loaded load()
{
    Loaded l;
    // RTLD_LOCAL keeps its names out of the program's scope, RTLD_DEEPBIND
    // makes it (and its minizip) look in their own scope before the program's.
    void* h = dlopen(QUILLET_XLSXWRITER_LIB, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!h) {
        l.error = QString::fromLocal8Bit(dlerror());
        return l;
    }
    // Were minizip already loaded into the program's scope by some other
    // library, its zip functions could still be bound to QuaZip's copy:
    // refuse rather than crash.
    Dl_info zip {};
    if (void* own = dlsym(h, "zipOpen"); own && dladdr(own, &zip) && zip.dli_fname
        && QByteArray(zip.dli_fname).contains("quazip")) {
        l.error = QStringLiteral("%1 would use the zip functions of %2.")
                      .arg(QStringLiteral(QUILLET_XLSXWRITER_LIB), QString::fromLocal8Bit(zip.dli_fname));
        return l;
    }
#define QUILLET_XLSX_RESOLVE(name)                                                      \
    l.api.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name));                 \
    if (!l.api.name) {                                                                  \
        l.error = QStringLiteral("%1 has no function %2.")                              \
                      .arg(QStringLiteral(QUILLET_XLSXWRITER_LIB), QStringLiteral(#name)); \
        return l;                                                                       \
    }
    QUILLET_XLSX_FUNCTIONS(QUILLET_XLSX_RESOLVE)
#undef QUILLET_XLSX_RESOLVE
    l.ok = true;
    return l;
}

}  // namespace

const Api* api(QString* error)
{
    static const Loaded loaded = load();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

QString errorText(const Api& x, lxw_error error)
{
    const char* text = x.lxw_strerror(error);
    return text ? QString::fromUtf8(text) : QString::number(int(error));
}

}  // namespace XlsxLib
