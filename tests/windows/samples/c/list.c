/*
 * Pushes integers onto the front of a linked list and sums them by walking to its null end.
 */
#include <stdlib.h>

/* A singly linked list of integers. */
struct node {
    int value;
    struct node *next;
};

#define EMPTY NULL

static struct node *push(struct node *head, int value) {
    struct node *n = malloc(sizeof *n);
    // A failed allocation leaves the list as it was.
    if (n == EMPTY)
        return head;
    n->value = value;
    n->next = head;
    return n;
}

int sum(const struct node *head) {
    int total = 0;
    for (; head != EMPTY; head = head->next) {
        total += head->value; // running total
    }
    return total;
}
