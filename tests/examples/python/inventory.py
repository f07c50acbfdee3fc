"""A small inventory with typed records and a report."""

from dataclasses import dataclass, field
import re

SKU = re.compile(r"^[A-Z]{3}-\d{4}$")


@dataclass
class Item:
    sku: str
    name: str
    price: float = 0.0
    tags: list[str] = field(default_factory=list)

    def is_valid(self) -> bool:
        return bool(SKU.match(self.sku)) and self.price >= 0


class Inventory:
    def __init__(self):
        self.items: dict[str, Item] = {}

    def add(self, item: Item) -> None:
        if not item.is_valid():
            raise ValueError(f"bad item {item.sku!r}")
        self.items[item.sku] = item

    def total(self, *, tag=None):
        # Sum of prices, optionally for one tag only.
        return sum(
            i.price for i in self.items.values() if tag is None or tag in i.tags
        )

    @property
    def empty(self):
        return len(self.items) == 0


if __name__ == "__main__":
    stock = Inventory()
    stock.add(Item("ABC-0001", "Lamp", 12.5, ["light"]))
    try:
        stock.add(Item("bad", "Nothing"))
    except ValueError as error:
        print("skipped:", error)
    print(f"{stock.total():.2f}", stock.empty, None, True, 0x1F)
