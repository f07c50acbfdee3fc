"""A small inventory service: records, queries and a command-line front end."""

from __future__ import annotations

import argparse
import dataclasses
import json
import re
from collections import defaultdict
from typing import Iterable, Iterator, Optional

SKU_PATTERN = re.compile(r"^[A-Z]{3}-\d{4}$")
DEFAULT_LIMIT = 25
TAX_RATE = 0.19


class InventoryError(Exception):
    """Raised when a record cannot be stored or found."""


@dataclasses.dataclass(frozen=True)
class Item:
    sku: str
    name: str
    price: float
    quantity: int = 0
    tags: tuple[str, ...] = ()

    @property
    def total(self) -> float:
        return round(self.price * self.quantity * (1 + TAX_RATE), 2)

    def matches(self, text: str) -> bool:
        lowered = text.lower()
        return lowered in self.name.lower() or any(lowered == t for t in self.tags)


class Inventory:
    def __init__(self, items: Optional[Iterable[Item]] = None) -> None:
        self._items: dict[str, Item] = {}
        self._by_tag: defaultdict[str, set[str]] = defaultdict(set)
        for item in items or ():
            self.add(item)

    def __len__(self) -> int:
        return len(self._items)

    def __iter__(self) -> Iterator[Item]:
        return iter(sorted(self._items.values(), key=lambda i: i.sku))

    def add(self, item: Item) -> None:
        if not SKU_PATTERN.match(item.sku):
            raise InventoryError(f"bad SKU {item.sku!r}")
        if item.sku in self._items:
            raise InventoryError(f"duplicate SKU {item.sku}")
        self._items[item.sku] = item
        for tag in item.tags:
            self._by_tag[tag].add(item.sku)

    def remove(self, sku: str) -> Item:
        try:
            item = self._items.pop(sku)
        except KeyError:
            raise InventoryError(f"no such SKU {sku}") from None
        for tag in item.tags:
            self._by_tag[tag].discard(sku)
        return item

    def search(self, text: str, limit: int = DEFAULT_LIMIT) -> list[Item]:
        found = [item for item in self if item.matches(text)]
        return found[:limit]

    def tagged(self, tag: str) -> list[Item]:
        return [self._items[sku] for sku in sorted(self._by_tag.get(tag, ()))]

    def value(self) -> float:
        total = 0.0
        for item in self._items.values():
            total += item.total
        return total

    def restock(self, sku: str, amount: int) -> Item:
        if amount <= 0:
            raise ValueError("amount must be positive")
        old = self._items[sku]
        new = dataclasses.replace(old, quantity=old.quantity + amount)
        self._items[sku] = new
        return new

    def to_json(self) -> str:
        rows = [dataclasses.asdict(item) for item in self]
        return json.dumps({"items": rows, "count": len(rows)}, indent=2)

    @classmethod
    def from_json(cls, text: str) -> "Inventory":
        data = json.loads(text)
        return cls(Item(**{**row, "tags": tuple(row.get("tags", ()))}) for row in data["items"])


def parse_args(argv: Optional[list[str]] = None) -> argparse.Namespace:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("file", help="inventory file (JSON)")
    parser.add_argument("--search", metavar="TEXT")
    parser.add_argument("--tag")
    parser.add_argument("--limit", type=int, default=DEFAULT_LIMIT)
    return parser.parse_args(argv)


def main(argv: Optional[list[str]] = None) -> int:
    args = parse_args(argv)
    with open(args.file, encoding="utf-8") as stream:
        inventory = Inventory.from_json(stream.read())
    if args.search:
        results = inventory.search(args.search, args.limit)
    elif args.tag:
        results = inventory.tagged(args.tag)
    else:
        results = list(inventory)
    for index, item in enumerate(results, start=1):
        print(f"{index:3d}. {item.sku} {item.name:<30} {item.quantity:>5} x {item.price:8.2f}")
    print(f"total value: {inventory.value():.2f} ({len(inventory)} items, 0x{len(inventory):04x})")
    return 0 if results else 1


if __name__ == "__main__":
    raise SystemExit(main())
