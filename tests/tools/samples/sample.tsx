// A list of tasks, each with a check box.
import React, { useState } from "react";

interface Task {
  id: number;
  title: string;
  done: boolean;
}

export function TaskList({ tasks }: { tasks: Task[] }) {
  const [shown, setShown] = useState<Task[]>(tasks);
  const toggle = (id: number) =>
    setShown(shown.map((task) => (task.id === id ? { ...task, done: !task.done } : task)));
  return (
    <ul className="tasks">
      {shown.map((task) => (
        <li key={task.id} onClick={() => toggle(task.id)}>
          <input type="checkbox" checked={task.done} readOnly /> {task.title}
        </li>
      ))}
    </ul>
  );
}

export default TaskList;
