/* A fixed-size ring buffer of bytes with a small command-line test driver. */
#include <errno.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define RING_DEFAULT_CAPACITY 4096u
#define RING_MIN(a, b) ((a) < (b) ? (a) : (b))

typedef struct ring {
    uint8_t *data;
    size_t capacity;
    size_t head; /* next byte to read */
    size_t size; /* bytes held */
} ring_t;

enum ring_status { RING_OK = 0, RING_FULL = -1, RING_EMPTY = -2, RING_NOMEM = -3 };

/* Indexed by the negated status, so the order must follow ring_status: RING_NOMEM is -3 and picks
   entry 3, "out of memory". */
static const char *const status_names[] = {"ok", "full", "empty", "out of memory"};

int ring_init(ring_t *ring, size_t capacity) {
    /* Zero takes the default, which keeps capacity non-zero for the modulo in ring_tail and
       ring_read. */
    if (capacity == 0)
        capacity = RING_DEFAULT_CAPACITY;
    ring->data = malloc(capacity);
    if (ring->data == NULL)
        return RING_NOMEM;
    ring->capacity = capacity;
    ring->head = 0;
    ring->size = 0;
    return RING_OK;
}

void ring_free(ring_t *ring) {
    free(ring->data);
    /* With size and capacity both zero, later writes and reads return 0 before they reach a
       modulo, and a second ring_free frees only a null pointer. */
    memset(ring, 0, sizeof *ring);
}

/* The next byte to write, wrapped: capacity 8, head 6 and size 5 give 11 % 8 = 3. A full ring and
   an empty one both put it at head, so callers tell them apart by size. */
static inline size_t ring_tail(const ring_t *ring) {
    return (ring->head + ring->size) % ring->capacity;
}

size_t ring_write(ring_t *ring, const void *source, size_t length) {
    const uint8_t *bytes = source;
    size_t written = 0;
    while (written < length && ring->size < ring->capacity) {
        size_t tail = ring_tail(ring);
        size_t chunk = RING_MIN(length - written, ring->capacity - tail);
        /* Free space can end before the array does: with capacity 8, head 6 and size 4 the tail is
           2 and 6 bytes would fit up to the end, but only 4 are free before the unread byte at 6. */
        chunk = RING_MIN(chunk, ring->capacity - ring->size);
        memcpy(ring->data + tail, bytes + written, chunk);
        ring->size += chunk;
        written += chunk;
    }
    return written;
}

size_t ring_read(ring_t *ring, void *target, size_t length) {
    uint8_t *bytes = target;
    size_t done = 0;
    while (done < length && ring->size > 0) {
        size_t chunk = RING_MIN(length - done, ring->capacity - ring->head);
        chunk = RING_MIN(chunk, ring->size);
        memcpy(bytes + done, ring->data + ring->head, chunk);
        ring->head = (ring->head + chunk) % ring->capacity;
        ring->size -= chunk;
        done += chunk;
    }
    return done;
}

static bool parse_size(const char *text, size_t *out) {
    char *end = NULL;
    /* strtoull reports overflow through errno and does not clear it on success. Base 0 reads
       "0x10" as 16; empty text or a tail as in "12k" is refused with *out untouched. */
    errno = 0;
    unsigned long long value = strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    *out = (size_t)value;
    return true;
}

int main(int argc, char **argv) {
    size_t capacity = RING_DEFAULT_CAPACITY;
    if (argc > 1 && !parse_size(argv[1], &capacity)) {
        fprintf(stderr, "usage: %s [capacity]\n", argv[0]);
        return 2;
    }
    ring_t ring;
    int status = ring_init(&ring, capacity);
    if (status != RING_OK) {
        fprintf(stderr, "ring_init: %s\n", status_names[-status]);
        return 1;
    }
    char line[256];
    unsigned long total = 0;
    while (fgets(line, sizeof line, stdin) != NULL) {
        size_t length = strlen(line);
        /* A short count means the ring is full; reading until 0 empties it for the next line. */
        if (ring_write(&ring, line, length) < length) {
            char drain[128];
            while (ring_read(&ring, drain, sizeof drain) > 0)
                total += 1;
        }
    }
    printf("%lu drains, %zu bytes left (0x%zx)\n", total, ring.size, ring.size);
    ring_free(&ring);
    return 0;
}
