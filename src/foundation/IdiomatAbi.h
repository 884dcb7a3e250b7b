#pragma once
/* The C interface of a translation library locales/Idiomat<LType>.so. Every text crossing
 * it is NUL-terminated code page 936.
 *
 * Lookups (message texts, server errors by code and other texts, dictionary words):
 *     void GetTransMsgInfo(const char* source, const char** result);
 *     void GetTransErrInfo(const char* source, const char** result);
 *     void GetTransDictInfo(const char* source, const char** result);
 *   The caller sets *result to an empty text first. The library sets *result to a text it
 *   owns, valid until its next call; an empty text means "no translation".
 * Bound but never called (GetTransNoToMsgInfo must exist for the library to count):
 *     GetTransNoToMsgInfo, GetTransNoToErrInfo, GetTransNoToDictInfo, same signature.
 * String table: the translated text of key-table row id, or NULL; the text stays valid
 * while the library is loaded:
 *     const char* IdiomatLoadString(unsigned int id);
 * Named pictures (type "JPEG", name prefix "_" form "_" component in upper case): 1 and
 * the bytes (valid while the library is loaded) when found, else 0:
 *     int IdiomatFindResource(const char* type, const char* name,
 *                             const unsigned char** data, unsigned long* size);
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*IdiomatLookupFn)(const char* source, const char** result);
typedef const char* (*IdiomatLoadStringFn)(unsigned int id);
typedef int (*IdiomatFindResourceFn)(const char* type, const char* name, const unsigned char** data,
                                     unsigned long* size);

#ifdef __cplusplus
}
#endif
