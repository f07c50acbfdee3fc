"""Inventory of a small shop."""
import json
from dataclasses import dataclass


@dataclass
class Item:
    name: str
    price: float = 0.0  # in euros

    def label(self) -> str:
        return f"{self.name}: {self.price:.2f}"


def total(items):
    """Sum of the prices."""
    result = 0
    for item in items:
        if item.price > 0:
            result += item.price
    return result


if __name__ == "__main__":
    stock = [Item("tea", 3.5), Item("cup", 7)]
    print(json.dumps({"total": total(stock), "empty": None, "ok": True}))
