/* A ring buffer of bytes. */
#include <stddef.h>
#define CAPACITY 16

typedef struct {
    unsigned char data[CAPACITY];
    size_t head, count;
} Ring;

// Adds one byte; returns 0 when full.
static int ring_push(Ring *ring, unsigned char byte) {
    if (ring->count == CAPACITY)
        return 0;
    ring->data[(ring->head + ring->count++) % CAPACITY] = byte;
    return 1;
}
