/* A fixed-size ring buffer of integers. */
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>

#define RING_SIZE 8
/* Wraps the index at the end of the array: NEXT(7) is (7 + 1) % 8 = 0. */
#define NEXT(i) (((i) + 1) % RING_SIZE)

typedef struct {
    int values[RING_SIZE];
    size_t head, tail;
    /* Needed because head equals tail both when the ring is empty and when all eight slots are
       taken. */
    bool full;
} Ring;

static const char *const kNames[] = {"empty", "partial", "full"};

/* Puts a value in; the oldest is dropped when the ring is full. */
void ring_put(Ring *ring, int value)
{
    ring->values[ring->head] = value;
    /* In a full ring head equals tail, so the write above replaced the oldest value and tail must
       move on. */
    if (ring->full)
        ring->tail = NEXT(ring->tail);
    ring->head = NEXT(ring->head);
    ring->full = ring->head == ring->tail;
}

bool ring_get(Ring *ring, int *out)
{
    if (!ring->full && ring->head == ring->tail) {
        return false;
    }
    *out = ring->values[ring->tail];
    ring->tail = NEXT(ring->tail);
    ring->full = false;
    return true;
}

int main(void)
{
    Ring ring = {0};
    for (int i = 0; i < 10; ++i) {
        ring_put(&ring, i * 3);
    }
    int value;
    /* Ten puts into eight slots drop 0 and 3, so this prints 6 to 27. */
    while (ring_get(&ring, &value)) {
        printf("%d%c", value, '\n');
    }
    printf("%s\n", kNames[ring.full ? 2 : 0]);
    return 0;
}
