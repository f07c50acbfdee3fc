// Command wordcount counts the words read from standard input.
package main

import (
	"bufio"
	"fmt"
	"os"
	"strings"
)

const maxWords = 1 << 20

type Counter struct {
	counts map[string]int
	total  int
}

func NewCounter() *Counter {
	return &Counter{counts: make(map[string]int)}
}

func (c *Counter) Add(word string) {
	c.counts[strings.ToLower(word)]++
	c.total += 1
}

func main() {
	counter := NewCounter()
	scanner := bufio.NewScanner(os.Stdin)
	scanner.Split(bufio.ScanWords)
	for scanner.Scan() && counter.total < maxWords {
		counter.Add(scanner.Text())
	}
	if err := scanner.Err(); err != nil {
		fmt.Fprintln(os.Stderr, "read:", err)
		os.Exit(1)
	}
	fmt.Println(len(counter.counts), 3.5, true, nil)
}
