/*
 * Reads the version resource of the tqedf.dll beside it as Windows shows it (the file's
 * properties, installers) and compares it with the version of the build.
 *   version_resource 1.1.1
 * Prints each mismatch and exits with 1 when there was one.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts mismatches across the whole run. main goes on after each one, so a single run lists them
   all, and the exit code comes from this total. */
static int failures = 0;

static void expect_text(const char *what, const char *found, const char *expected)
{
    /* The NULL test has to come first: string_value returns NULL for a missing string, which
       strcmp must not receive. A missing string counts as a mismatch and prints as "(none)". */
    if (found == NULL || strcmp(found, expected) != 0) {
        printf("version_resource: %s is '%s', expected '%s'\n", what, found ? found : "(none)", expected);
        ++failures;
    }
}

/* A string of the resource's English (U.S.), Unicode block, or NULL. */
static const char *string_value(void *data, const char *name)
{
    char path[128];
    void *value = NULL;
    UINT length = 0;
    snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
    /* The result points into `data`, so it is valid only until main frees that block. */
    return VerQueryValueA(data, path, &value, &length) && length > 0 ? (const char *)value : NULL;
}

/* The path of tqedf.dll in the directory of this program. */
static int dll_path(char *path, DWORD size)
{
    DWORD length = GetModuleFileNameA(NULL, path, size);
    char *slash;
    /* A path too long for the buffer is cut and reported with a length equal to `size`, hence >=
       and not >. */
    if (length == 0 || length >= size) return 0;
    slash = strrchr(path, '\\');
    /* sizeof counts the terminating null, so the strcpy below fits. For C:\t\a.exe it is 5 bytes
       up to and including the slash plus 10, so `size` must be at least 15. */
    if (slash == NULL || (size_t)(slash + 1 - path) + sizeof "tqedf.dll" > size) return 0;
    strcpy(slash + 1, "tqedf.dll");
    return 1;
}

int main(int argc, char **argv)
{
    char path[MAX_PATH];
    char numbers[64];
    DWORD ignored = 0, size;
    void *data, *fixed_value = NULL;
    const VS_FIXEDFILEINFO *fixed;
    UINT length = 0;
    if (argc != 2) {
        printf("usage: version_resource VERSION\n");
        return 2;
    }
    if (!dll_path(path, sizeof path)) return 1;
    size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) {
        printf("version_resource: %s has no version resource (error %lu)\n", path, (unsigned long)GetLastError());
        return 1;
    }
    data = malloc(size);
    /* The order matters: each call needs the one before it to have succeeded. The length test
       makes sure the whole structure is there before its fields are read, and free accepts the
       NULL of a failed malloc. */
    if (data == NULL || !GetFileVersionInfoA(path, 0, size, data) ||
        !VerQueryValueA(data, "\\", &fixed_value, &length) || length < sizeof *fixed) {
        printf("version_resource: cannot read the version resource of %s\n", path);
        free(data);
        return 1;
    }
    fixed = (const VS_FIXEDFILEINFO *)fixed_value;
    snprintf(numbers, sizeof numbers, "%u.%u.%u.%u", (unsigned)HIWORD(fixed->dwFileVersionMS),
             (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS),
             (unsigned)LOWORD(fixed->dwFileVersionLS));
    {
        char expected[64];
        snprintf(expected, sizeof expected, "%s.0", argv[1]);
        expect_text("the file version", numbers, expected);
        snprintf(numbers, sizeof numbers, "%u.%u.%u.%u", (unsigned)HIWORD(fixed->dwProductVersionMS),
                 (unsigned)LOWORD(fixed->dwProductVersionMS), (unsigned)HIWORD(fixed->dwProductVersionLS),
                 (unsigned)LOWORD(fixed->dwProductVersionLS));
        expect_text("the product version", numbers, expected);
    }
    if (fixed->dwFileType != VFT_DLL) {
        printf("version_resource: the file type is %lu, not a DLL\n", (unsigned long)fixed->dwFileType);
        ++failures;
    }
    expect_text("FileVersion", string_value(data, "FileVersion"), argv[1]);
    expect_text("ProductVersion", string_value(data, "ProductVersion"), argv[1]);
    expect_text("OriginalFilename", string_value(data, "OriginalFilename"), "tqedf.dll");
    free(data);
    printf("version_resource: %s\n", failures == 0 ? "tqedf.dll names its version" : "FAILED");
    return failures == 0 ? 0 : 1;
}
