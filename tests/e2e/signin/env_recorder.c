/* A preload library that records, with thread and time, every write of the process
 * environment (setenv, unsetenv, putenv, clearenv), the life of every thread started
 * through pthread_create, and the reads of a few named variables. A test reads the lines
 * back and asks whether a write fell inside a thread's life.
 *
 *   ENV_RECORD_FILE=<path>       lines go to <path>.<pid>: the children that inherit the
 *                                preload write files of their own
 *   ENV_RECORD_READS=<a>,<b>...  getenv of these names is recorded too
 *
 * Lines, times in CLOCK_MONOTONIC nanoseconds:
 *   <op> <name> <tid> <begin> <end> <caller>,<caller>...   op: setenv unsetenv putenv clearenv
 *   getenv <name> <tid> <at>
 *   thread-start <tid> <at>     first thing the new thread does
 *   thread-end <tid> <at>       from a thread-specific destructor: after the start routine
 *                               and the thread's C++ thread_local destructors
 * Both variables are read once, at load; the recorder itself never writes the environment. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMaxReads = 16, kMaxFrames = 10, kLineSize = 4096 };

static int record_fd = -1;
static char watched_reads[kMaxReads][128];
static int watched_count;
static pthread_key_t end_key;

/* Resolved on first use, from any thread: other libraries' constructors may call in before
 * ours has run. */
static void* next_symbol(void** slot, const char* name) {
    void* symbol = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (symbol == NULL) {
        symbol = dlsym(RTLD_NEXT, name);
        if (symbol == NULL) abort();
        __atomic_store_n(slot, symbol, __ATOMIC_RELEASE);
    }
    return symbol;
}

/* Declares real_<name>, the next definition of <name> after this library's. */
#define REAL(name)                                          \
    __typeof__(name)* real_##name;                          \
    do {                                                    \
        static void* slot;                                  \
        void* symbol = next_symbol(&slot, #name);           \
        memcpy(&real_##name, &symbol, sizeof symbol);       \
    } while (0)

static uint64_t now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

/* One write(2) per line on an O_APPEND file: lines of different threads never mix. */
static void emit(const char* line, int length) {
    if (record_fd < 0 || length <= 0) return;
    if (length >= kLineSize) length = kLineSize - 1;
    const int saved = errno;
    ssize_t ignored = write(record_fd, line, (size_t)length);
    (void)ignored;
    errno = saved;
}

/* The callers of the wrapped call, as library+offset(symbol). Not inlined, so that the
 * recorder's own frames are always the first three: here, record_write and the wrapper. */
__attribute__((noinline)) static int describe_callers(char* out, int room) {
    enum { kOwnFrames = 3 };
    void* frames[kOwnFrames + kMaxFrames];
    const int count = backtrace(frames, kOwnFrames + kMaxFrames);
    int used = 0;
    for (int i = kOwnFrames; i < count && used < room; ++i) {
        Dl_info info;
        const char* file = "?";
        const char* symbol = "?";
        uintptr_t offset = (uintptr_t)frames[i];
        if (dladdr(frames[i], &info) != 0) {
            if (info.dli_fname != NULL) {
                const char* slash = strrchr(info.dli_fname, '/');
                file = slash != NULL ? slash + 1 : info.dli_fname;
            }
            if (info.dli_sname != NULL) symbol = info.dli_sname;
            offset -= (uintptr_t)info.dli_fbase;
        }
        used += snprintf(out + used, (size_t)(room - used), "%s%s+0x%lx(%s)", i > kOwnFrames ? "," : "", file,
                         (unsigned long)offset, symbol);
    }
    return used < room ? used : room;
}

__attribute__((noinline)) static void record_write(const char* op, const char* name, size_t name_length, uint64_t begin) {
    const uint64_t end = now_ns();
    char line[kLineSize];
    int used = snprintf(line, sizeof line, "%s %.*s %d %llu %llu ", op, (int)name_length, name, gettid(),
                        (unsigned long long)begin, (unsigned long long)end);
    if (used < 0 || used >= kLineSize - 2) return;
    used += describe_callers(line + used, kLineSize - 2 - used);
    line[used++] = '\n';
    emit(line, used);
}

static void record_event(const char* op, const char* name) {
    char line[512];
    const int used = name != NULL
                         ? snprintf(line, sizeof line, "%s %s %d %llu\n", op, name, gettid(),
                                    (unsigned long long)now_ns())
                         : snprintf(line, sizeof line, "%s %d %llu\n", op, gettid(), (unsigned long long)now_ns());
    emit(line, used < (int)sizeof line ? used : (int)sizeof line - 1);
}

static void thread_ended(void* unused) {
    (void)unused;
    record_event("thread-end", NULL);
}

__attribute__((constructor)) static void recorder_load(void) {
    REAL(getenv);
    const char* reads = real_getenv("ENV_RECORD_READS");
    for (const char* at = reads; at != NULL && *at != '\0' && watched_count < kMaxReads;) {
        const char* comma = strchr(at, ',');
        const size_t length = comma != NULL ? (size_t)(comma - at) : strlen(at);
        if (length > 0 && length < sizeof watched_reads[0]) memcpy(watched_reads[watched_count++], at, length);
        at = comma != NULL ? comma + 1 : NULL;
    }
    if (pthread_key_create(&end_key, thread_ended) != 0) abort();
    /* backtrace() loads its unwinder on first use; do that here, not inside a wrapped call. */
    void* warm[1];
    backtrace(warm, 1);
    const char* path = real_getenv("ENV_RECORD_FILE");
    if (path == NULL || *path == '\0') return;
    char file[4096];
    if (snprintf(file, sizeof file, "%s.%d", path, getpid()) >= (int)sizeof file) return;
    record_fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

char* getenv(const char* name) {
    REAL(getenv);
    for (int i = 0; i < watched_count; ++i)
        if (strcmp(name, watched_reads[i]) == 0) record_event("getenv", name);
    return real_getenv(name);
}

int setenv(const char* name, const char* value, int overwrite) {
    REAL(setenv);
    const uint64_t begin = now_ns();
    const int result = real_setenv(name, value, overwrite);
    record_write("setenv", name, strlen(name), begin);
    return result;
}

int unsetenv(const char* name) {
    REAL(unsetenv);
    const uint64_t begin = now_ns();
    const int result = real_unsetenv(name);
    record_write("unsetenv", name, strlen(name), begin);
    return result;
}

int putenv(char* assignment) {
    REAL(putenv);
    const uint64_t begin = now_ns();
    const int result = real_putenv(assignment);
    const char* equals = strchr(assignment, '=');
    record_write("putenv", assignment, equals != NULL ? (size_t)(equals - assignment) : strlen(assignment), begin);
    return result;
}

int clearenv(void) {
    REAL(clearenv);
    const uint64_t begin = now_ns();
    const int result = real_clearenv();
    record_write("clearenv", "-", 1, begin);
    return result;
}

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

static void* recorded_thread(void* data) {
    struct ThreadStart start = *(struct ThreadStart*)data;
    free(data);
    record_event("thread-start", NULL);
    pthread_setspecific(end_key, &end_key);
    return start.routine(start.argument);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
    REAL(pthread_create);
    struct ThreadStart* start = malloc(sizeof *start);
    if (start == NULL) return EAGAIN;
    start->routine = routine;
    start->argument = argument;
    const int result = real_pthread_create(thread, attributes, recorded_thread, start);
    if (result != 0) free(start);
    return result;
}
